// On the real full-screen window: one pass of the preset with its copies to
// the window against the same pass with copies that do nothing, the turn of
// the message loop that follows a pass (where the system may bring the
// window's pixels to the screen), and one copy alone. Prints milliseconds.
#include "win32platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "velkflamess.h"

namespace {

using velk::Win32Platform;
using Clock = std::chrono::steady_clock;

constexpr int kPassesPerHost = 12;
constexpr int kCopyRounds = 15;
constexpr int kCopiesPerRound = 20;

// The program's window, counting the copies a pass makes.
class CountingHost final : public velk::Window {
public:
    explicit CountingHost(Win32Platform& platform) : platform_(platform) {}
    std::uint32_t* obtain() override { return platform_.obtain(); }
    void copy() override { copies++; platform_.copy(); }
    void release() override { platform_.release(); }
    int copies = 0;

private:
    Win32Platform& platform_;
};

// The same back buffer, never copied to the window.
class NoCopyHost final : public velk::Window {
public:
    explicit NoCopyHost(Win32Platform& platform) : platform_(platform) {}
    std::uint32_t* obtain() override { return platform_.obtain(); }
    void copy() override {}
    void release() override { platform_.release(); }

private:
    Win32Platform& platform_;
};

double milliseconds_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Hands every waiting message to the window, as the loop does between passes.
void pump(Win32Platform& platform)
{
    velk::Message message;
    while (platform.peek_message(message))
        platform.dispatch(message);
}

// Passes alternate between the two hosts, continuing one image of the preset;
// the loop's turn is timed after every pass.
void compare_passes(Win32Platform& platform)
{
    CountingHost counting(platform);
    NoCopyHost no_copy(platform);
    velk::g_hWnd = &counting;
    velk::flame(0);
    pump(platform);
    std::vector<double> with_copies, without, turns;
    counting.copies = 0;
    for (std::uint32_t pass = 1; pass <= 2 * kPassesPerHost; pass++) {
        velk::g_hWnd = pass % 2 ? static_cast<velk::Window*>(&counting) : &no_copy;
        Clock::time_point start = Clock::now();
        velk::flame(pass);
        (pass % 2 ? with_copies : without).push_back(milliseconds_since(start));
        start = Clock::now();
        pump(platform);
        turns.push_back(milliseconds_since(start));
    }
    velk::g_hWnd = &platform;
    std::printf("pass of the preset: %.2f ms with %.1f copies to the window, %.2f ms with copies that do nothing\n",
                median(with_copies), static_cast<double>(counting.copies) / kPassesPerHost, median(without));
    std::printf("turn of the message loop after a pass: %.2f ms\n", median(turns));
}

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
