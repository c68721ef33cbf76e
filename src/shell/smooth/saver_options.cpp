// The screen saver's command line and its usage text.
#include "saver_options.h"

#include "errors.h"
#include "numbers.h"

namespace velk {

namespace {

// The ranges and defaults in this text are written out by hand, while the parser takes its own
// from kWholes and SaverOptions, so a change to either has to be made here too.
constexpr const char* kUsage =
    "Usage: velkflame [OPTION]...\n"
    "Draw an endless sequence of fractal flames: full screen in a window of its own,\n"
    "or inside the window a screen-saver host names in XSCREENSAVER_WINDOW.\n"
    "\n"
    "  --smooth        draw each image accumulated, tone-mapped and filtered as it\n"
    "                  grows, as velkflame-render --quality draws it\n"
    "  --density Q     samples per pixel of the smooth images, 1 to 100000\n"
    "                  (default 100)\n"
    "  --view V        the smooth images' view: fit (default) frames each flame by\n"
    "                  its own points; saver shows the plain saver's view, whole\n"
    "  --max-memory M  let smooth mode take at most M MiB, 1 to 1048576 (default: the\n"
    "                  memory available); above it the histogram has fewer cells a\n"
    "                  pixel, or the plain flames are drawn, with a line saying so\n"
    "  --hold SECONDS  how long each finished image stays, 0 to 3600 (default 5)\n"
    "  --seed N        start the sequence from seed N, 0 to 4294967295\n"
    "                  (default: the current calendar time in seconds)\n"
    "  --root, -root   passed by the hosts; changes nothing\n"
    "  --help          print this text\n"
    "  --version       print the version\n"
    "\n"
    "Standalone it covers the screen; any key but Enter, a click or moving the mouse\n"
    "ends it. Under a host (xscreensaver, xsecurelock) it draws into the window\n"
    "XSCREENSAVER_WINDOW names, and SIGTERM, SIGINT, SIGHUP or the window's end\n"
    "ends it. Other arguments are left alone, each with a warning.\n"
    "\n"
    "Exit status: 0 when ended by input or a signal, and when it cannot start (a\n"
    "line says why); 1 for a bad option value, a bad XSCREENSAVER_WINDOW, a lost X\n"
    "server, or memory or threads that run out.\n";

// run multiplies the hold by 1000 in 32 bits; 3600 seconds gives 3600000 milliseconds, well within
// range.
constexpr std::uint64_t kMaxHoldSeconds = 3600;

struct WholeOption {
    const char* name;
    std::uint64_t low;
    std::uint64_t high;
    const char* what; // what it takes, before its range
};

// Both ends of a range are accepted values. --max-memory starts at 1 because 0 in max_memory_mib
// stands for no limit of its own. A new row also needs its own branch in store, whose last branch
// takes every name not tested before it.
constexpr WholeOption kWholes[] = {
    {"--seed", 0, 4294967295u, "an integer"},
    {"--hold", 0, kMaxHoldSeconds, "whole seconds"},
    {"--density", 1, render::kMaxSamplesPerPixel, "samples per pixel,"},
    {"--max-memory", 1, render::kMaxMemoryMib, "mebibytes,"},
};

// Arguments a host may pass that mean nothing here.
constexpr const char* kHostArguments[] = {"-root", "--root"};

// Expects a name from kWholes and a value already checked against that row's range, which is what
// keeps the narrowing casts from losing bits: the largest seed, 4294967295, just fills 32 bits. An
// option given twice keeps its last value.
void store(const std::string& name, std::uint64_t value, SaverOptions& options)
{
    if (name == "--seed") {
        // The flag is separate because 0 is a seed one may ask for, so the seed's value alone
        // could not tell whether it was given.
        options.fixed_seed = true;
        options.seed = static_cast<std::uint32_t>(value);
    } else if (name == "--hold") {
        options.hold_seconds = static_cast<std::uint32_t>(value);
    } else if (name == "--density") {
        options.samples_per_pixel = static_cast<std::int32_t>(value);
    } else {
        options.max_memory_mib = value;
    }
}

// The whole argument must match, so "--seed=5" is not found here and ends up among the unknown
// ones. The pointer is into the constant table and stays valid; null means the name takes no whole
// number.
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

// The request of a --help or --version among args, if any: the first wins.
SaverRequest text_request(const std::vector<std::string>& args)
{
    // Values are not told from options here: "--view --help" asks for the help text.
    for (const std::string& arg : args) {
        if (arg == "--help")
            return SaverRequest::help;
        if (arg == "--version")
            return SaverRequest::version;
    }
    return SaverRequest::run;
}

// Reads the value after --view at args[at]; a bad or missing one is the line's error.
void take_view(const std::vector<std::string>& args, std::size_t at, SaverCommandLine& line)
{
    // The caller passes the index of --view itself, so this addition stays within the list or
    // lands exactly on its end.
    if (at + 1 == args.size()) {
        line.error = cli::missing_value(args[at], render::kViewValues);
    } else if (const auto view = render::parse_view(args[at + 1])) {
        line.options.view = *view;
    } else {
        line.error = cli::bad_value(args[at], render::kViewValues, args[at + 1]);
    }
}

}  // namespace

SaverCommandLine parse_saver_options(const std::vector<std::string>& args)
{
    SaverCommandLine line;
    line.request = text_request(args);
    // Returning before any value is read leaves error empty, so "--hold x --help" still prints the
    // help.
    if (line.request != SaverRequest::run)
        return line;
    // The loop ends at the first error, so a later one cannot replace it, and arguments after it
    // are not looked at.
    for (std::size_t i = 0; i < args.size() && line.error.empty(); i++) {
        const std::string& arg = args[i];
        if (arg == "--smooth") {
            line.options.smooth = true;
        } else if (arg == "--view") {
            // take_view gets the index of --view, and the increment then steps over its value, so
            // that the value is not read as an argument in its own right.
            take_view(args, i++, line);
        } else if (const WholeOption* option = whole_option(arg)) {
            const std::string expects = cli::whole_range(option->what, option->low, option->high);
            if (i + 1 == args.size()) {
                line.error = cli::missing_value(arg, expects);
            } else if (const auto value = cli::parse_whole(args[i + 1], option->low, option->high)) {
                store(arg, *value, line.options);
            } else {
                line.error = cli::bad_value(arg, expects, args[i + 1]);
            }
            // Steps over the value, as for --view. If it was missing, the index passes the end and
            // the loop stops.
            i++;
        } else if (!host_argument(arg)) {
            // Not an error: run_saver warns of these and carries on. main returns on an error
            // before that, so a line with a bad value gets no warnings.
            line.unknown.push_back(arg);
        }
    }
    return line;
}

const char* saver_usage()
{
    return kUsage;
}

}  // namespace velk
