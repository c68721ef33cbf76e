// On the X display in DISPLAY, with the program's own window and back buffer:
// one pass of the preset with its copies to the window against the same pass
// on a host whose copy does nothing, and one copy against a bare
// SDL_UpdateWindowSurface of the same window (and against a blit from a
// buffer of our own plus that update, the other way to hold the back buffer).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <SDL.h>

#include "sdl_platform.h"

namespace {

using velk::SdlPlatform;
using Clock = std::chrono::steady_clock;

constexpr int kPassesPerHost = 12;
constexpr int kCopyRounds = 15;
constexpr int kCopiesPerRound = 20;

// The program's window, counting the copies a pass makes.
class CountingHost final : public velk::Window {
public:
    explicit CountingHost(SdlPlatform& platform) : platform_(platform) {}
    std::uint32_t* obtain() override { return platform_.obtain(); }
    void copy() override { copies++; platform_.copy(); }
    void release() override { platform_.release(); }
    int copies = 0;

private:
    SdlPlatform& platform_;
};

// The same back buffer, never copied to the window.
class NoCopyHost final : public velk::Window {
public:
    explicit NoCopyHost(SdlPlatform& platform) : platform_(platform) {}
    std::uint32_t* obtain() override { return platform_.obtain(); }
    void copy() override {}
    void release() override { platform_.release(); }

private:
    SdlPlatform& platform_;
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

template <class Step>
double time_ms(Step step, int times)
{
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < times; i++)
        step();
    return milliseconds_since(start) / times;
}

// Passes alternate between the two hosts, continuing one image of the preset.
void compare_passes(SdlPlatform& platform)
{
    CountingHost counting(platform);
    NoCopyHost no_copy(platform);
    velk::g_hWnd = &counting;
    velk::flame(0);
    std::vector<double> with_copies, without;
    counting.copies = 0;
    for (std::uint32_t pass = 1; pass <= 2 * kPassesPerHost; pass++) {
        velk::g_hWnd = pass % 2 ? static_cast<velk::Window*>(&counting) : &no_copy;
        const Clock::time_point start = Clock::now();
        velk::flame(pass);
        (pass % 2 ? with_copies : without).push_back(milliseconds_since(start));
    }
    velk::g_hWnd = &platform;
    std::printf("pass of the preset: %.2f ms with %.1f copies to the window, %.2f ms with copies that do nothing\n",
                median(with_copies), static_cast<double>(counting.copies) / kPassesPerHost, median(without));
}

void compare_copies(SdlPlatform& platform)
{
    SDL_Window* window = platform.window();
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    SDL_Surface* own = SDL_CreateRGBSurfaceWithFormat(0, velk::xres, velk::yres, 32, SDL_PIXELFORMAT_RGB888);
    std::vector<double> copies, bare, blits;
    for (int round = 0; round < kCopyRounds; round++) {
        copies.push_back(time_ms([&] { platform.copy(); }, kCopiesPerRound));
        bare.push_back(time_ms([&] { SDL_UpdateWindowSurface(window); }, kCopiesPerRound));
        blits.push_back(time_ms([&] {
            SDL_BlitSurface(own, nullptr, screen, nullptr);
            SDL_UpdateWindowSurface(window);
        }, kCopiesPerRound));
    }
    SDL_FreeSurface(own);
    std::printf("one copy: %.3f ms; bare SDL_UpdateWindowSurface: %.3f ms; ratio %.2f\n", median(copies),
                median(bare), median(copies) / median(bare));
    std::printf("for comparison, blit from a buffer of our own + update: %.3f ms (%.2f x the bare update)\n",
                median(blits), median(blits) / median(bare));
}

}  // namespace

int main()
{
    SdlPlatform platform;
    if (velk::InitWindowClass(platform) != 0 || velk::CreateMainWindow(platform) != 0) {
        std::fprintf(stderr, "shell_copy: no window on this display\n");
        return 1;
    }
    velk::Message message;
    while (platform.peek_message(message)) // the window's first events, as the loop would handle them
        platform.dispatch(message);
    std::printf("screen %d x %d, %d bits per pixel; back buffer %s\n", velk::xres, velk::yres,
                platform.bits_per_pixel(),
                platform.back_buffer().in_window_surface() ? "is the window surface" : "is its own memory");
    compare_passes(platform);
    compare_copies(platform);
    return 0;
}
