// The main window's back buffer on SDL.
#include "back_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include <SDL.h>
#include <SDL_syswm.h>

namespace velk {

namespace {

bool holds_back_buffer(const SDL_Surface* surface, int width, int height)
{
    return surface != nullptr && surface->format->format == SDL_PIXELFORMAT_RGB888
        && surface->w == width && surface->h == height && surface->pitch == width * 4;
}

// Fresh memory would take one page fault per page as the buffer is made black;
// the kernel maps the whole range in one call instead (where it can: older
// kernels refuse, and the faults then happen as before).
void map_in(std::uint32_t* pixels, std::size_t count)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(pixels) / page * page;
    const auto end = reinterpret_cast<std::uintptr_t>(pixels + count);
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

}  // namespace

bool BackBuffer::create(SDL_Window* window, int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    window_ = window;
    width_ = width;
    height_ = height;
    if (create_on_x11(window)) {
        black_ = true;
        return true;
    }
    surface_ = SDL_GetWindowSurface(window);
    if (holds_back_buffer(surface_, width, height))
        pixels_ = static_cast<std::uint32_t*>(surface_->pixels);
    else if (!move_to_own_memory(nullptr))
        return false;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    map_in(pixels_, count);
    std::fill_n(pixels_, count, 0u);
    black_ = true;
    SDL_AddEventWatch(&BackBuffer::on_event, this);
    return true;
}

// The window's surface is never taken, so a resize replaces nothing of ours.
bool BackBuffer::create_on_x11(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11
        || !x11_.create(info.info.x11.display, info.info.x11.window, width_, height_))
        return false;
    pixels_ = x11_.pixels();
    return true;
}

void BackBuffer::free()
{
    x11_.free();
    if (pixels_ == nullptr)
        return;
    SDL_DelEventWatch(&BackBuffer::on_event, this);
    SDL_FreeSurface(own_surface_);
    own_surface_ = nullptr;
    std::vector<std::uint32_t>().swap(own_);
    pixels_ = nullptr;
}

void BackBuffer::show()
{
    if (x11_.pixels() != nullptr)
        return x11_.show();
    SDL_Surface* surface = window_surface();
    if (pixels_ == nullptr || surface == nullptr)
        return;
    if (own_surface_ != nullptr)
        SDL_BlitSurface(own_surface_, nullptr, surface, nullptr);
    SDL_UpdateWindowSurface(window_);
}

// A buffer nothing has drawn on since it was made black is black on the
// window too: the first image of a run starts without a copy.
void BackBuffer::clear()
{
    if (pixels_ == nullptr || black_)
        return;
    black_ = true;
    std::fill_n(pixels_, static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u);
    show();
}

// Called while SDL gathers events. A size change makes SDL replace the
// window's surface at the next SDL_GetWindowSurface; the old one stays readable
// until then, so the picture is saved here before anything can ask for it.
int BackBuffer::on_event(void* self, SDL_Event* event)
{
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        static_cast<BackBuffer*>(self)->surface_lost();
    return 0;
}

// Without memory for the move the buffer stays in the old surface, which then
// is never asked to be replaced: the picture stops reaching the screen, and
// nothing is written to freed memory.
void BackBuffer::surface_lost()
{
    if (in_window_surface() && !move_to_own_memory(pixels_))
        return;
    surface_ = nullptr;
}

SDL_Surface* BackBuffer::window_surface()
{
    if (surface_ == nullptr)
        surface_ = SDL_GetWindowSurface(window_);
    return surface_;
}

bool BackBuffer::move_to_own_memory(const std::uint32_t* from)
{
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    std::vector<std::uint32_t> memory;
    try {
        memory.assign(count, 0u);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (from != nullptr)
        std::copy_n(from, count, memory.begin());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(memory.data(), width_, height_, 32, width_ * 4,
                                                              SDL_PIXELFORMAT_RGB888);
    if (surface == nullptr)
        return false;
    SDL_FreeSurface(own_surface_);
    own_surface_ = surface;
    own_.swap(memory);
    pixels_ = own_.data();
    return true;
}

}  // namespace velk
