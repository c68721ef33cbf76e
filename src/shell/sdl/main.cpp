// The screen saver: inside the window that a screen-saver host names in
// XSCREENSAVER_WINDOW, or else full screen in a window of its own. Options:
// --smooth, --seed N, --hold SECONDS, --density Q; other arguments are left
// alone (a host may pass its own), each with a warning.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host_platform.h"
#include "saver_options.h"
#include "sdl_platform.h"
#include "smooth_cycle.h"

namespace {

// The saver's loop on platform: plain, or smooth with its budget.
int run(velk::Platform& platform, const velk::SaverOptions& options)
{
    velk::cycle_settings.hold_milliseconds = options.hold_seconds * 1000;
    velk::cycle_settings.fixed_seed = options.fixed_seed;
    velk::cycle_settings.seed = options.seed;
    if (!options.smooth)
        return velk::WinMain(platform);
    velk::SmoothCycle cycle(options.density);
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
    unsigned long window = 0;
    if (!velk::parse_window_id(variable, window)) {
        std::fprintf(stderr, "velkflame: %s=\"%s\" is not a window id (decimal, or hex after 0x)\n",
                     velk::kHostWindowVariable, velk::printable(variable).c_str());
        return 1;
    }
    velk::HostPlatform platform(window);
    if (platform.open_display() && !platform.window_exists()) {
        std::fprintf(stderr, "velkflame: %s=\"%s\" names no window on this display\n", velk::kHostWindowVariable,
                     velk::printable(variable).c_str());
        return 1;
    }
    return run(platform, options);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const velk::SaverCommandLine line = velk::parse_saver_options(args);
    if (!line.bad_option.empty() && line.bad_value == nullptr) {
        std::fprintf(stderr, "velkflame: %s takes %s; none given\n", line.bad_option.c_str(), line.expects);
        return 1;
    }
    if (!line.bad_option.empty()) {
        std::fprintf(stderr, "velkflame: %s takes %s, not \"%s\"\n", line.bad_option.c_str(), line.expects,
                     velk::printable(line.bad_value->c_str()).c_str());
        return 1;
    }
    for (const std::string& arg : line.unknown)
        std::fprintf(stderr, "velkflame: ignoring the unknown argument \"%s\"\n", velk::printable(arg.c_str()).c_str());
    if (const char* host_window = std::getenv(velk::kHostWindowVariable))
        return run_hosted(host_window, line.options);
    velk::SdlPlatform platform(input_ends_hold(line.options));
    return run(platform, line.options);
}
