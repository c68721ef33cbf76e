// The screen saver: inside the window that a screen-saver host names in
// XSCREENSAVER_WINDOW, or else full screen in a window of its own. Whatever the
// command line holds is ignored.
#include <cstdio>
#include <cstdlib>

#include "host_platform.h"
#include "sdl_platform.h"

namespace {

int run_hosted(const char* variable)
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
    return velk::WinMain(platform);
}

}  // namespace

int main()
{
    if (const char* host_window = std::getenv(velk::kHostWindowVariable))
        return run_hosted(host_window);
    velk::SdlPlatform platform;
    return velk::WinMain(platform);
}
