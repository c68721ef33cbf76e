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

// The program's window, as the first window event names it: watched from SDL's
// start, so that the event of the window being shown is seen.
Uint32 window_id = 0;

int note_window(void*, SDL_Event* event)
{
    if (event->type == SDL_WINDOWEVENT && window_id == 0)
        window_id = event->window.windowID;
    return 0;
}

void compare_copies(SdlPlatform& platform, SDL_Window* window)
{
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
    SDL_Window* window = nullptr;
    if (velk::InitWindowClass(platform) == 0) {
        SDL_AddEventWatch(note_window, nullptr);
        if (velk::CreateMainWindow(platform) == 0)
            window = SDL_GetWindowFromID(window_id);
    }
    if (window == nullptr) {
        std::fprintf(stderr, "shell_copy: no window on this display\n");
        return 1;
    }
    pump(platform); // the window's first events, as the loop would handle them
    std::printf("screen %d x %d, %d bits per pixel, SDL video driver %s\n", velk::xres, velk::yres,
                platform.bits_per_pixel(), SDL_GetCurrentVideoDriver());
    compare_passes(platform);
    compare_copies(platform, window);
    return 0;
}
