// Times the passes of the preset image on the real window at the screen's
// size: each pass with its copies to the window, the turn of the message loop
// after it, and one copy alone. Prints milliseconds; changes nothing.
#include "win32platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "velkflamess.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPasses = 25;
constexpr int kCopies = 50;

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Hands every waiting message to the window, as the loop does between passes.
void pump(velk::Platform& platform)
{
    velk::Message message;
    while (platform.peek_message(message))
        platform.dispatch(message);
}

void print(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-24s median %7.2f ms  min %7.2f  max %7.2f  (%zu)\n", what, ms[ms.size() / 2],
                ms.front(), ms.back(), ms.size());
}

double time_copy(velk::Platform& platform)
{
    platform.obtain();
    Clock::time_point start = Clock::now();
    for (int i = 0; i < kCopies; i++)
        platform.copy();
    double ms = ms_since(start) / kCopies;
    platform.release();
    return ms;
}

}  // namespace

int main()
{
    velk::Win32Platform platform(GetModuleHandleA(nullptr), SW_SHOWDEFAULT);
    std::int32_t error = velk::InitWindowClass(platform);
    if (error == 0)
        error = velk::CreateMainWindow(platform);
    if (error != 0) {
        std::printf("%s\n", velk::errormessage[error - 1]);
        return 1;
    }
    std::printf("screen %d x %d\n", velk::xres, velk::yres);
    // Parked as the image cycle parks it, the cursor's reports end nothing.
    platform.set_cursor_pos(10, 10);
    platform.drop_input();
    pump(platform);
    std::vector<double> pass_ms;
    std::vector<double> turn_ms;
    for (std::uint32_t pass = 0; pass < kPasses; pass++) {
        Clock::time_point start = Clock::now();
        velk::flame(pass);
        pass_ms.push_back(ms_since(start));
        pump(platform);
        turn_ms.push_back(ms_since(start));
    }
    print("pass with its copies", pass_ms);
    print("pass and loop turn", turn_ms);
    std::vector<double> copy_ms;
    for (int i = 0; i < 5; i++)
        copy_ms.push_back(time_copy(platform));
    print("one copy", copy_ms);
    return 0;
}
