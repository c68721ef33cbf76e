// The smooth cycle's platform in a Web Worker: the window nobody sees.
#include "worker_platform.h"

#include <algorithm>
#include <ctime>

namespace velk::web {

// Runs the cycle on a plain memory buffer. create_window delivers the creation message, clear
// begins an image, and sleep leaves a flag that take_hold collects.
WorkerPlatform::WorkerPlatform(std::int32_t width, std::int32_t height) : width_(width), height_(height) {}

std::uint32_t* WorkerPlatform::obtain()
{
    return back_buffer_.data();
}

void WorkerPlatform::screen_size(std::int32_t& width, std::int32_t& height)
{
    width = width_;
    height = height_;
}

bool WorkerPlatform::create_window(std::int32_t width, std::int32_t height)
{
    width_ = width;
    height_ = height;
    MainWindowProc(*this, Msg::create, 0, 0);
    return true;
}

Rect WorkerPlatform::client_rect()
{
    return Rect{0, 0, width_, height_};
}

void WorkerPlatform::create_back_buffer()
{
    // The size comes from xres and yres, not width_ and height_; zero pixels are black.
    back_buffer_.assign(static_cast<std::size_t>(xres) * static_cast<std::size_t>(yres), 0);
}

void WorkerPlatform::free_back_buffer()
{
    back_buffer_ = {};
}

std::uint32_t WorkerPlatform::calendar_seconds()
{
    return static_cast<std::uint32_t>(std::time(nullptr));
}

void WorkerPlatform::clear(const Rect&)
{
    std::fill(back_buffer_.begin(), back_buffer_.end(), 0);
    // The first clear takes this from -1 to 0, so image() counts from zero.
    image_++;
}

void WorkerPlatform::sleep(std::uint32_t)
{
    // Returns at once; several calls before take_hold still make one hold.
    hold_asked_ = true;
}

bool WorkerPlatform::take_hold()
{
    const bool asked = hold_asked_;
    // Reset on reading, so a hold is reported once.
    hold_asked_ = false;
    return asked;
}

}  // namespace velk::web
