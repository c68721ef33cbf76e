// On the X display in DISPLAY, with the program's own window and back buffer:
// one pass of the preset with its copies to the window against the same pass
// on a host whose copy does nothing, and one copy against a bare
// SDL_UpdateWindowSurface of the same window (and against a blit from a
// buffer of our own plus that update, the other way to hold the back buffer).
#include <cstdio>
#include <vector>

#include <SDL.h>

#include "pass_timing.h"
#include "sdl_platform.h"

namespace {

using velk::SdlPlatform;
using namespace velk::timing;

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
    pump(platform); // the window's first events, as the loop would handle them
    std::printf("screen %d x %d, %d bits per pixel; back buffer %s\n", velk::xres, velk::yres,
                platform.bits_per_pixel(),
                platform.back_buffer().in_window_surface() ? "goes to the window as it is" : "is blitted to the window surface");
    compare_passes(platform);
    compare_copies(platform);
    return 0;
}
