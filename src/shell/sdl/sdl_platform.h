// The screen saver's platform on SDL 2: the main window, its back buffer, the
// window system's events, the cursor, the hold and the error box. The queue of
// posted messages, the default processing and the clock are QueuedPlatform's.
#pragma once

#include "back_buffer.h"
#include "queued_platform.h"
#include "velkflamess.h"

struct SDL_Cursor;

namespace velk {

class SdlPlatform final : public QueuedPlatform {
public:
    // input_ends_hold: input during a hold is handled as it comes, and a close
    // it asks for ends the hold; otherwise it waits until the hold is out.
    explicit SdlPlatform(bool input_ends_hold = false);
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;
    // Closes the window and SDL.
    ~SdlPlatform();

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
    void take_hold_events(bool& exposed);
    void handle_hold_input();
    void set_icon();
    int event_connection();

    const bool input_ends_hold_; // input during a hold is handled as it comes
    bool sdl_started_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Cursor* cursor_ = nullptr;
    BackBuffer back_buffer_;
    int left_ = 0; // the primary screen's top-left corner on the desktop
    int top_ = 0;
    bool stop_delivered_ = false; // a stop signal became a close request
};

}  // namespace velk
