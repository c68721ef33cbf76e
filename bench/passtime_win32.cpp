// On the real full-screen window: one pass of the preset with its copies to
// the window against the same pass with copies that do nothing, the turn of
// the message loop that follows a pass (where the system may bring the
// window's pixels to the screen), and one copy alone. Prints milliseconds.
#include "win32platform.h"

#include <cstdio>
#include <vector>

#include "pass_timing.h"
#include "velkflamess.h"

namespace {

using velk::Win32Platform;
using namespace velk::timing;

void time_copies(Win32Platform& platform)
{
    std::vector<double> copies;
    for (int round = 0; round < kCopyRounds; round++) {
        platform.obtain();
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kCopiesPerRound; i++)
            platform.copy();
        copies.push_back(milliseconds_since(start) / kCopiesPerRound);
        platform.release();
        pump(platform);
    }
    std::printf("one copy: %.3f ms\n", median(copies));
}

}  // namespace

int main()
{
    Win32Platform platform(GetModuleHandleA(nullptr), SW_SHOWDEFAULT);
    if (velk::InitWindowClass(platform) != 0 || velk::CreateMainWindow(platform) != 0) {
        std::fprintf(stderr, "velkflame_passtime: no window on this display\n");
        return 1;
    }
    // Parked as the image cycle parks it, the cursor's reports end nothing.
    platform.set_cursor_pos(10, 10);
    platform.drop_input();
    std::printf("screen %d x %d, %d bits per pixel\n", velk::xres, velk::yres, platform.bits_per_pixel());
    compare_passes(platform);
    time_copies(platform);
    return 0;
}
