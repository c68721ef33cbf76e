// The screen saver inside a window that a screen-saver host made and named in
// XSCREENSAVER_WINDOW: the flames at that window's size, on plain Xlib with
// shared-memory copies. The host owns the screen and the input, so there is no
// window of our own, no cursor to park or hide and no input to handle; the host
// ends us with a signal, or by destroying the window.
#pragma once

#include <string>

#include "queued_platform.h"
#include "velkflamess.h"
#include "x_back_buffer.h"

namespace velk {

// The window named by the host's variable XSCREENSAVER_WINDOW.
constexpr char kHostWindowVariable[] = "XSCREENSAVER_WINDOW";

// Implements the host's window as the screen, its back buffer, its events and
// the hold; the queue of posted messages, the default processing and the
// clock are QueuedPlatform's.
class HostPlatform final : public QueuedPlatform {
public:
    // Catches the signals that end the program; opens nothing yet.
    explicit HostPlatform(unsigned long window);
    HostPlatform(const HostPlatform&) = delete;
    HostPlatform& operator=(const HostPlatform&) = delete;
    ~HostPlatform();

    // Opens the X display; false if there is none (start-up then reports it).
    bool open_display();
    // Whether the window exists on the open display.
    bool window_exists();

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

private:
    bool next_event(Message& message) override;
    bool follow_window_size();
    void serve_hold_events();
    std::string window_name() const;

    unsigned long window_;
    _XDisplay* display_ = nullptr;
    XBackBuffer back_buffer_;
    int width_ = 0; // the window's size as last reported
    int height_ = 0;
    bool drawn_ = false;     // the renderer has drawn since the last clear
    bool close_sent_ = false; // a stop signal or the window's end became a close request
};

}  // namespace velk
