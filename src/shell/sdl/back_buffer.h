// The main window's back buffer on SDL.
#pragma once

#include <cstdint>
#include <vector>

#include "x_back_buffer.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace velk {

// width × height words 0x00RRGGBB that keep their contents between passes and
// repaints. On X11 they are an image shared with the X server, which comes
// black from the kernel (nothing to fill, so a large screen starts sooner) and
// is put to the window at each copy, as SDL's own surface update does.
// Elsewhere they live in the window's own surface when it has that layout, so
// a copy to the screen is a bare surface update; otherwise (another pixel
// format, another size, or the surface replaced after a resize) in memory of
// their own, blitted to the surface at each copy.
class BackBuffer {
public:
    // Makes the buffer for window, black. The window's surface must not have
    // been taken yet by anyone else. False, with no buffer, for a size of zero
    // or when no memory could be had.
    bool create(SDL_Window* window, int width, int height);
    // Frees the buffer; copies and clears do nothing afterwards.
    void free();
    // The first pixel of row 0; rows follow each other without gaps.
    std::uint32_t* pixels() const { return pixels_; }
    // The pixels, to draw on: the buffer is no longer known to be black.
    std::uint32_t* draw()
    {
        black_ = false;
        return pixels_;
    }
    // Whether a copy is a bare update of the window (no blit).
    bool in_window_surface() const { return pixels_ != nullptr && own_surface_ == nullptr; }
    // Copies the whole buffer to the window.
    void show();
    // Paints the whole buffer black, on the window too.
    void clear();

private:
    bool create_on_x11(SDL_Window* window);
    static int on_event(void* self, SDL_Event* event);
    void surface_lost();
    SDL_Surface* window_surface();
    bool move_to_own_memory(const std::uint32_t* from);

    SDL_Window* window_ = nullptr;
    XBackBuffer x11_;                    // the buffer, on X11
    SDL_Surface* surface_ = nullptr;     // the window's surface while it is valid
    SDL_Surface* own_surface_ = nullptr; // own_ as a surface, when the buffer is there
    std::vector<std::uint32_t> own_;
    std::uint32_t* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool black_ = false; // nothing drawn since the buffer was made or cleared
};

}  // namespace velk
