// The screen saver's command line.
#include "saver_options.h"

#include <cstdlib>

#include "quality_options.h"

namespace velk {

namespace {

struct WholeOption {
    const char* name;
    std::uint64_t high;
    const char* expects;
};

constexpr WholeOption kWholes[] = {
    {"--seed", 4294967295u, "an integer 0 to 4294967295"},
    {"--hold", 3600, "whole seconds 0 to 3600"},
    {"--density", render::kMaxQuality, "samples per pixel, 1 to 100000"},
};

// Arguments a host may pass that mean nothing here.
constexpr const char* kHostArguments[] = {"-root", "--root"};

// Plain decimal digits, within low to high; false otherwise.
bool parse_whole(const std::string& text, std::uint64_t low, std::uint64_t high, std::uint64_t& value)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return value >= low && value <= high;
}

void store(const std::string& name, std::uint64_t value, SaverOptions& options)
{
    if (name == "--seed") {
        options.fixed_seed = true;
        options.seed = static_cast<std::uint32_t>(value);
    } else if (name == "--hold") {
        options.hold_seconds = static_cast<std::uint32_t>(value);
    } else {
        options.density = static_cast<std::int32_t>(value);
    }
}

const WholeOption* whole_option(const std::string& name)
{
    for (const WholeOption& option : kWholes)
        if (name == option.name)
            return &option;
    return nullptr;
}

bool host_argument(const std::string& arg)
{
    for (const char* known : kHostArguments)
        if (arg == known)
            return true;
    return false;
}

}  // namespace

SaverCommandLine parse_saver_options(const std::vector<std::string>& args)
{
    SaverCommandLine line;
    for (std::size_t i = 0; i < args.size() && line.bad_option.empty(); i++) {
        const std::string& arg = args[i];
        if (arg == "--smooth") {
            line.options.smooth = true;
        } else if (const WholeOption* option = whole_option(arg)) {
            std::uint64_t value = 0;
            const std::uint64_t low = arg == "--density" ? 1 : 0;
            if (i + 1 < args.size() && parse_whole(args[i + 1], low, option->high, value)) {
                store(arg, value, line.options);
            } else {
                line.bad_option = arg;
                line.expects = option->expects;
                line.bad_value = i + 1 < args.size() ? &args[i + 1] : nullptr;
            }
            i++;
        } else if (!host_argument(arg)) {
            line.unknown.push_back(arg);
        }
    }
    return line;
}

}  // namespace velk
