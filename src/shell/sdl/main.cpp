// The screen saver: inside the window that a screen-saver host names in
// XSCREENSAVER_WINDOW, or else full screen in a window of its own. Options:
// --smooth, --seed N, --hold SECONDS, --density Q, --view V, --max-memory M,
// --help, --version; other arguments are left alone (a host may pass its own),
// each with a warning.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "available_memory.h"
#include "errors.h"
#include "host_platform.h"
#include "numbers.h"
#include "printable.h"
#include "saver_options.h"
#include "sdl_platform.h"
#include "smooth_cycle.h"

namespace {

constexpr char kProgram[] = "velkflame";
constexpr int kExitFailed = 1;

// The bytes smooth mode may take: the memory available, and --max-memory.
std::uint64_t smooth_memory_limit(const velk::SaverOptions& options)
{
    const std::uint64_t available = velk::available_memory::bytes();
    if (options.max_memory_mib == 0)
        return available;
    return std::min(available, options.max_memory_mib << 20);
}

// The saver's loop on platform: plain, or smooth with its samples per pixel.
int run(velk::Platform& platform, const velk::SaverOptions& options)
{
    velk::cycle_settings.hold_milliseconds = options.hold_seconds * 1000;
    velk::cycle_settings.fixed_seed = options.fixed_seed;
    velk::cycle_settings.seed = options.seed;
    if (!options.smooth)
        return velk::WinMain(platform);
    velk::SmoothCycle cycle(options.samples_per_pixel, smooth_memory_limit(options), options.view);
    return velk::WinMain(platform, [&](velk::Platform& on) { return cycle(on); });
}

// Whether input during a hold ends the program at once: in the smooth mode
// and for any hold but the standard one. The plain saver's standard hold
// handles nothing until it is out.
bool input_ends_hold(const velk::SaverOptions& options)
{
    return options.smooth || options.hold_seconds != velk::SaverOptions{}.hold_seconds;
}

int run_hosted(const char* variable, const velk::SaverOptions& options)
{
    const auto window = velk::cli::parse_window_id(variable);
    if (!window) {
        std::fprintf(stderr, "velkflame: %s=\"%s\" is not a window id (decimal, or hex after 0x)\n",
                     velk::kHostWindowVariable, velk::cli::printable(variable, velk::cli::kShownCharacters).c_str());
        return kExitFailed;
    }
    velk::HostPlatform platform(*window);
    if (platform.open_display() && !platform.window_exists()) {
        std::fprintf(stderr, "velkflame: %s=\"%s\" names no window on this display\n", velk::kHostWindowVariable,
                     velk::cli::printable(variable, velk::cli::kShownCharacters).c_str());
        return kExitFailed;
    }
    return run(platform, options);
}

// The saver as the command line asks, hosted or standalone.
int run_saver(const velk::SaverCommandLine& line)
{
    for (const std::string& arg : line.unknown)
        std::fprintf(stderr, "velkflame: ignoring the unknown argument \"%s\"\n",
                     velk::cli::printable(arg, velk::cli::kShownCharacters).c_str());
    if (const char* host_window = std::getenv(velk::kHostWindowVariable))
        return run_hosted(host_window, line.options);
    velk::SdlPlatform platform(input_ends_hold(line.options));
    return run(platform, line.options);
}

}  // namespace

int main(int argc, char** argv)
{
    const velk::SaverCommandLine line = velk::parse_saver_options(std::vector<std::string>(argv + 1, argv + argc));
    if (line.request == velk::SaverRequest::help) {
        std::fputs(velk::saver_usage(), stdout);
        return 0;
    }
    if (line.request == velk::SaverRequest::version) {
        std::printf("velkflame %s\n", VELKFLAME_VERSION);
        return 0;
    }
    if (!line.error.empty()) {
        velk::cli::report(kProgram, line.error);
        return kExitFailed;
    }
    try {
        return run_saver(line);
    } catch (const std::bad_alloc&) {
        velk::cli::report(kProgram, "out of memory");
    } catch (const std::system_error& error) {
        // Nothing but starting a thread throws this here.
        velk::cli::report(kProgram, std::string("cannot start a thread: ") + error.code().message());
    }
    return kExitFailed;
}
