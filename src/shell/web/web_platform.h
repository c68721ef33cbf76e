// The screen saver's platform in a web page: the main window is the page's
// canvas at device pixels, input comes from the browser's events, and the
// hold is a deadline that the frame loop waits out instead of blocking.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "queued_platform.h"
#include "velkflamess.h"

namespace velk {

// A system key press (Alt alone, F10, any key with Alt held): not a keydown,
// so it gets the default processing.
constexpr Msg kSysKeyDown = static_cast<Msg>(0x0104);

// Implements the canvas as the window, its back buffer, the browser's input
// and the hold as a deadline; the queue of posted messages, the default
// processing and the clock are QueuedPlatform's.
class WebPlatform final : public QueuedPlatform {
public:
    std::uint32_t* obtain() override;
    void copy() override;
    void release() override;

    bool register_class() override;
    void screen_size(std::int32_t& width, std::int32_t& height) override;
    bool create_window(std::int32_t width, std::int32_t height) override;
    int bits_per_pixel() override;
    void show_window() override;
    void drop_input() override;

    Rect client_rect() override;
    void create_back_buffer() override;
    void free_back_buffer() override;
    void show_cursor(bool show) override;
    void paint() override;

    void set_cursor_pos(std::int32_t x, std::int32_t y) override;
    void clear(const Rect& window_rect) override;
    void sleep(std::uint32_t milliseconds) override;

    void message_box(const char* text, const char* caption) override;

    // Where the page last saw the pointer, in CSS pixels of the canvas.
    void pointer_at(std::int32_t x, std::int32_t y);
    // Queues an input message from the browser; a mouse position is in CSS
    // pixels of the canvas and is taken relative to where the cursor was parked.
    void queue_input(const Message& message);
    // Whether the hold after an image is still running.
    bool holding() const;
    // Shows the back buffer on the canvas if a copy or paint asked for it.
    void present();
    // Tells the page which image and pass the cycle is at, and whether it holds.
    void publish() const;

private:
    bool next_event(Message& message) override;
    Message parked(const Message& message);

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::vector<std::uint32_t> back_buffer_;  // 0x00RRGGBB, as the engine writes it
    std::vector<std::uint32_t> canvas_;       // the same in the canvas's RGBA bytes
    bool dirty_ = false;                       // a copy or paint waits to be shown
    bool lit_ = false;                         // this image has shown a plotted point
    std::deque<Message> input_;
    double hold_until_ = 0;                    // the clock in ms when the hold ends
    double pass_started_ = 0;
    std::int32_t image_ = -1;                  // images begun, less one
    std::int32_t passes_ = 0;                  // passes run in the current image
    bool pointer_known_ = false;               // the page has seen the pointer
    std::int32_t pointer_x_ = 0;               // where it was last seen
    std::int32_t pointer_y_ = 0;
    bool park_pending_ = true;                 // the next mouse report sets the rest
    std::int32_t park_x_ = kParkX;
    std::int32_t park_y_ = kParkY;
    std::int32_t offset_x_ = 0;                // added to a report to place it around the park
    std::int32_t offset_y_ = 0;
};

}  // namespace velk
