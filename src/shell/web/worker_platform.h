// The smooth cycle's platform in a Web Worker: a window nobody sees, of the
// page's canvas size, whose back buffer the worker hands to the page after
// each step. It has no input and no queue, and a hold only marks the image
// complete: the page runs the hold and tells the worker when to go on.
#pragma once

#include <cstdint>
#include <vector>

#include "velkflamess.h"

namespace velk::web {

class WorkerPlatform final : public Platform {
public:
    // A window of width × height device pixels.
    WorkerPlatform(std::int32_t width, std::int32_t height);

    std::uint32_t* obtain() override;
    void copy() override {}
    void release() override {}

    bool register_class() override { return true; }
    void screen_size(std::int32_t& width, std::int32_t& height) override;
    bool create_window(std::int32_t width, std::int32_t height) override;
    int bits_per_pixel() override { return 32; }
    void show_window() override {}
    void drop_input() override {}

    Rect client_rect() override;
    void create_back_buffer() override;
    void free_back_buffer() override;
    void show_cursor(bool) override {}
    void invalidate() override {}
    void paint() override {}
    void post_message(Msg) override {}
    void post_quit(std::uint32_t) override {}
    std::int32_t default_proc(const Message&) override { return 0; }

    bool peek_message(Message&) override { return false; }
    void dispatch(const Message&) override {}

    std::uint32_t calendar_seconds() override;
    void set_cursor_pos(std::int32_t, std::int32_t) override {}
    void clear(const Rect& window_rect) override;
    void sleep(std::uint32_t milliseconds) override;

    void message_box(const char*, const char*) override {}

    // The back buffer, 0x00RRGGBB, as the last step left it.
    const std::uint32_t* pixels() const { return back_buffer_.data(); }
    // The index of the image the back buffer shows.
    std::int32_t image() const { return image_; }
    // Whether the cycle asked for a hold since the last call: its image is complete.
    bool take_hold();

private:
    std::int32_t width_;
    std::int32_t height_;
    std::vector<std::uint32_t> back_buffer_;
    std::int32_t image_ = -1;    // images begun, less one
    bool hold_asked_ = false;
};

}  // namespace velk::web
