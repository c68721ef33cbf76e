// The error lines of the command lines.
#include "errors.h"

#include <cstdio>

#include "printable.h"

namespace velk::cli {

std::string bad_value(const std::string& name, const char* expects, const std::string& value)
{
    return name + " takes " + expects + ", not " + quoted(value);
}

std::string missing_value(const std::string& name, const char* expects)
{
    return name + " needs a value: " + expects;
}

void report(const char* program, const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
}

}  // namespace velk::cli
