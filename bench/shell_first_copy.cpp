// Start-up inside the process, on the X display in DISPLAY: milliseconds from
// the first call of the program's start-up (InitWindowClass) to the window
// being made, and to the end of the first copy of the first image, which puts
// its first flame pixels on the screen. The program's own loading and the
// system's start of the process are not in it; shell_start measures those too.
//   shell_first_copy [--hosted]   (--hosted: in a window made as a host makes one)
#include <cstdio>
#include <cstring>
#include <memory>

#include "host_platform.h"
#include "host_window.h"
#include "pass_timing.h"
#include "sdl_platform.h"

namespace {

using namespace velk::timing;

// The window's back buffer, noting when its first copy ends.
class FirstCopy final : public velk::Window {
public:
    FirstCopy(velk::Window& window, Clock::time_point start) : window_(window), start_(start) {}
    std::uint32_t* obtain() override { return window_.obtain(); }
    void copy() override
    {
        window_.copy();
        if (first_ms < 0)
            first_ms = milliseconds_since(start_);
    }
    void release() override { window_.release(); }
    double first_ms = -1;

private:
    velk::Window& window_;
    Clock::time_point start_;
};

int measure(velk::Platform& platform, Clock::time_point start)
{
    if (velk::InitWindowClass(platform) != 0 || velk::CreateMainWindow(platform) != 0) {
        std::fprintf(stderr, "shell_first_copy: no window on this display\n");
        return 1;
    }
    const double made_ms = milliseconds_since(start);
    pump(platform);
    FirstCopy first(platform, start);
    velk::g_hWnd = &first;
    velk::programdriver(platform);
    velk::g_hWnd = &platform;
    std::printf("%d x %d: window made %.0f ms, first copy of the first image done %.0f ms\n", velk::xres,
                velk::yres, made_ms, first.first_ms);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool hosted = argc == 2 && std::strcmp(argv[1], "--hosted") == 0;
    if (argc != 1 + hosted) {
        std::fprintf(stderr, "usage: shell_first_copy [--hosted]\n");
        return 2;
    }
    if (!hosted) {
        const Clock::time_point start = Clock::now();
        velk::SdlPlatform platform;
        return measure(platform, start);
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 1;
    const ::Window window = host_window(display);
    const Clock::time_point start = Clock::now();
    velk::HostPlatform platform(window);
    const int status = platform.open_display() ? measure(platform, start) : 1;
    XCloseDisplay(display);
    return status;
}
