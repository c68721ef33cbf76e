// Timing one pass of the preset on a real platform's window, shared by the
// SDL benchmark and the Windows pass timer: with its copies to the window,
// against the same pass with copies that do nothing, and the turn of the
// message loop that follows it.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "median.h"
#include "platform.h"

namespace velk::timing {

using Clock = std::chrono::steady_clock;

constexpr int kPassesPerHost = 12;
constexpr int kCopyRounds = 15;
constexpr int kCopiesPerRound = 20;

// The window's back buffer, counting the copies a pass makes, or making none.
class PassHost final : public Window {
public:
    PassHost(Window& window, bool copying) : window_(window), copying_(copying) {}
    std::uint32_t* obtain() override { return window_.obtain(); }
    void copy() override
    {
        if (copying_) {
            copies++;
            window_.copy();
        }
    }
    void release() override { window_.release(); }
    int copies = 0;

private:
    Window& window_;
    bool copying_;
};

inline double milliseconds_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

using bench::median;

// Milliseconds per call of step, over `times` calls.
template <class Step>
double time_ms(Step step, int times)
{
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < times; i++)
        step();
    return milliseconds_since(start) / times;
}

// Hands every waiting message to the window, as the loop does between passes.
inline void pump(Platform& platform)
{
    Message message;
    while (platform.peek_message(message))
        platform.dispatch(message);
}

// Passes alternate between the two hosts, continuing one image of the preset;
// the loop's turn is timed after every pass.
inline void compare_passes(Platform& platform)
{
    PassHost counting(platform, true);
    PassHost no_copy(platform, false);
    g_hWnd = &counting;
    flame(0);
    pump(platform);
    std::vector<double> with_copies, without, turns;
    counting.copies = 0;
    for (std::uint32_t pass = 1; pass <= 2 * kPassesPerHost; pass++) {
        g_hWnd = pass % 2 ? &counting : &no_copy;
        Clock::time_point start = Clock::now();
        flame(pass);
        (pass % 2 ? with_copies : without).push_back(milliseconds_since(start));
        start = Clock::now();
        pump(platform);
        turns.push_back(milliseconds_since(start));
    }
    g_hWnd = &platform;
    std::printf("pass of the preset: %.2f ms with %.1f copies to the window, %.2f ms with copies that do nothing\n",
                median(with_copies), static_cast<double>(counting.copies) / kPassesPerHost, median(without));
    std::printf("turn of the message loop after a pass: %.2f ms\n", median(turns));
}

}  // namespace velk::timing
