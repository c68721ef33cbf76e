// The screen saver's platform in a web page. The page gives each saver run a
// `velkPage` object on its module: the canvas, and the hooks through which
// the run shows pixels, reports its state and ends.
#include "web_platform.h"

#include <cstdlib>

#include <emscripten.h>

namespace velk {

namespace {

EM_JS(int, page_canvas_width, (), { return Module.velkPage.deviceWidth(); });
EM_JS(int, page_canvas_height, (), { return Module.velkPage.deviceHeight(); });
EM_JS(void, page_present, (const std::uint8_t* rgba, int width, int height, int lit), {
    Module.velkPage.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, lit != 0);
});
EM_JS(void, page_publish, (int image, int pass, int holding, double pass_ms), {
    Module.velkPage.publish(image, pass, holding != 0, pass_ms);
});
EM_JS(void, page_message_box, (const char* text, const char* caption), {
    Module.velkPage.messageBox(UTF8ToString(text), UTF8ToString(caption));
});
EM_JS(void, page_cursor, (int show), { Module.velkPage.showCursor(show != 0); });

// 0x00RRGGBB as the bytes R, G, B, 255 that a canvas takes.
std::uint32_t canvas_word(std::uint32_t pixel)
{
    return 0xFF000000u | (pixel & 0x0000FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
}

bool is_input(const Message& message)
{
    const auto number = static_cast<std::uint32_t>(message.message);
    return number >= kInputFirst && number <= kInputLast;
}

}  // namespace

void WebPlatform::pointer_at(std::int32_t x, std::int32_t y)
{
    pointer_known_ = true;
    pointer_x_ = x;
    pointer_y_ = y;
}

std::uint32_t* WebPlatform::obtain()
{
    pass_started_ = emscripten_get_now();
    return back_buffer_.data();
}

void WebPlatform::copy()
{
    dirty_ = true;
    lit_ = true;
}

void WebPlatform::release()
{
    passes_++;
    page_publish(image_, passes_, 0, emscripten_get_now() - pass_started_);
}

bool WebPlatform::register_class()
{
    return true;
}

void WebPlatform::screen_size(std::int32_t& width, std::int32_t& height)
{
    width = page_canvas_width();
    height = page_canvas_height();
}

bool WebPlatform::create_window(std::int32_t width, std::int32_t height)
{
    if (width <= 0 || height <= 0)
        return false;
    width_ = width;
    height_ = height;
    MainWindowProc(*this, Msg::create, 0, 0);
    return !back_buffer_.empty();
}

// A canvas always holds 8 bits per channel.
int WebPlatform::bits_per_pixel()
{
    return 32;
}

void WebPlatform::show_window()
{
    dispatch(Message{Msg::paint, 0, 0});
}

void WebPlatform::drop_input()
{
    std::deque<Message> kept;
    for (const Message& message : input_)
        if (!is_input(message))
            kept.push_back(message);
    input_.swap(kept);
}

Rect WebPlatform::client_rect()
{
    return Rect{0, 0, width_, height_};
}

void WebPlatform::create_back_buffer()
{
    const auto pixels = static_cast<std::size_t>(xres) * static_cast<std::size_t>(yres);
    back_buffer_.assign(pixels, 0);
    canvas_.assign(pixels, 0);
    dirty_ = true;
}

void WebPlatform::free_back_buffer()
{
    back_buffer_ = {};
    canvas_ = {};
}

void WebPlatform::show_cursor(bool show)
{
    page_cursor(show ? 1 : 0);
}

void WebPlatform::paint()
{
    dirty_ = true;
}

// The browser's input, in the order it came.
bool WebPlatform::next_event(Message& message)
{
    if (input_.empty())
        return false;
    message = input_.front();
    input_.pop_front();
    return true;
}

// A page cannot move the pointer: where it rests now is taken to be (x, y),
// and later reports are placed relative to it. Where the page has not seen
// the pointer yet, its next report sets the rest.
void WebPlatform::set_cursor_pos(std::int32_t x, std::int32_t y)
{
    park_x_ = x;
    park_y_ = y;
    park_pending_ = !pointer_known_;
    offset_x_ = park_x_ - pointer_x_;
    offset_y_ = park_y_ - pointer_y_;
}

void WebPlatform::clear(const Rect&)
{
    std::fill(back_buffer_.begin(), back_buffer_.end(), 0);
    image_++;
    passes_ = 0;
    lit_ = false;
    dirty_ = true;
}

void WebPlatform::sleep(std::uint32_t milliseconds)
{
    hold_until_ = emscripten_get_now() + milliseconds;
    page_publish(image_, passes_, 1, 0);
}

void WebPlatform::message_box(const char* text, const char* caption)
{
    page_message_box(text, caption);
}

void WebPlatform::queue_input(const Message& message)
{
    input_.push_back(message.message == Msg::mousemove ? parked(message) : message);
}

Message WebPlatform::parked(const Message& message)
{
    const std::int32_t x = position_x(message.lParam);
    const std::int32_t y = position_y(message.lParam);
    pointer_known_ = true;
    pointer_x_ = x;
    pointer_y_ = y;
    if (park_pending_) {
        park_pending_ = false;
        offset_x_ = park_x_ - x;
        offset_y_ = park_y_ - y;
    }
    return Message{Msg::mousemove, message.wParam, pack_position(x + offset_x_, y + offset_y_)};
}

bool WebPlatform::holding() const
{
    return emscripten_get_now() < hold_until_;
}

void WebPlatform::present()
{
    if (!dirty_ || back_buffer_.empty())
        return;
    dirty_ = false;
    for (std::size_t i = 0; i < back_buffer_.size(); i++)
        canvas_[i] = canvas_word(back_buffer_[i]);
    page_present(reinterpret_cast<const std::uint8_t*>(canvas_.data()), width_, height_, lit_ ? 1 : 0);
}

void WebPlatform::publish() const
{
    page_publish(image_, passes_, holding() ? 1 : 0, 0);
}

}  // namespace velk
