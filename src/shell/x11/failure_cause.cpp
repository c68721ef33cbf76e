// Why start-up failed, said once on standard error.
#include "failure_cause.h"

#include <cstdio>
#include <cstdlib>

#include "printable.h"

namespace velk::failure_cause {

namespace {

// Holds one reason between note and report; empty means there is nothing to say.
std::string remembered;

}  // namespace

std::string no_display()
{
    const char* name = std::getenv("DISPLAY");
    // An empty DISPLAY counts as unset, so the message below always has a name to quote.
    if (name == nullptr || name[0] == '\0')
        return "no X display: DISPLAY is not set";
    return "cannot open the X display \"" + cli::printable(name, cli::kShownCharacters) + "\"";
}

void note(const std::string& why)
{
    remembered = why;
}

void report()
{
    if (remembered.empty())
        return;
    std::fprintf(stderr, "velkflame: %s\n", remembered.c_str());
    // A second message box then doesn't repeat the reason.
    remembered.clear();
}

}  // namespace velk::failure_cause
