// The error lines of the command lines.
#include "errors.h"

#include <cstdio>

#include "printable.h"

namespace velk::cli {

std::string whole_range(const std::string& what, std::uint64_t low, std::uint64_t high)
{
    return what + " " + std::to_string(low) + " to " + std::to_string(high);
}

std::string mib_text(std::uint64_t bytes)
{
    constexpr std::uint64_t kMib = std::uint64_t{1} << 20;
    // The comparison adds 1 when a remainder is left: 1048577 bytes give 2 MiB, 1048576 give 1.
    // Adding kMib - 1 before dividing could overflow near the 64-bit limit.
    return std::to_string(bytes / kMib + (bytes % kMib != 0)) + " MiB";
}

std::string decimal_range(const std::string& what, double low, double high)
{
    const auto shown = [](double value) {
        char text[32];
        // %g drops trailing zeros, so 10.0 reads 10, where std::to_string would give 10.000000;
        // its six significant digits fit text easily.
        std::snprintf(text, sizeof text, "%g", value);
        return std::string(text);
    };
    return what + " " + shown(low) + " to " + shown(high);
}

std::string bad_value(const std::string& name, const std::string& expects, const std::string& value)
{
    return name + " takes " + expects + ", not " + quoted(value);
}

std::string missing_value(const std::string& name, const std::string& expects)
{
    return name + " needs a value: " + expects;
}

void report(const char* program, const std::string& message)
{
    // The message goes through %s, so a percent sign in a quoted value is printed, not read as a
    // format.
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
}

}  // namespace velk::cli
