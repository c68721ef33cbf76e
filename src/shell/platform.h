// The seam between the screen saver's logic and the windowing system under it.
// The logic (main window procedure, image cycle, start-up and loop) calls only
// these functions; a platform layer (SDL, Win32, or a fake in the tests)
// provides them. No windowing header is included here.
#pragma once

#include <cstdint>

#include "VelkFlameSS.h"

namespace velk {

// The messages the main window handles, numbered as the Windows messages of the
// same meaning. A platform may deliver other numbers; they go to default_proc.
enum class Msg : std::uint32_t {
    create = 0x0001,
    destroy = 0x0002,
    move = 0x0003,
    size = 0x0005,
    paint = 0x000F,
    close = 0x0010,
    quit = 0x0012,
    keydown = 0x0100,
    mousemove = 0x0200,
    lbuttondown = 0x0201,
    rbuttondown = 0x0204,
    mbuttondown = 0x0207,
};

// The first and last message numbers of the keyboard and mouse range that
// drop_input() discards.
constexpr std::uint32_t kInputFirst = 0x0100;
constexpr std::uint32_t kInputLast = 0x0209;

// keydown's wParam for Enter (main or keypad).
constexpr std::uint32_t kVkReturn = 0x0D;

// One queued message. mousemove packs the position into lParam: x in the low
// 16 bits, y in the high 16 bits.
struct Message {
    Msg message;
    std::uint32_t wParam;
    std::int32_t lParam;
};

// A position as mousemove's lParam carries it: each coordinate cut to 16 bits.
constexpr std::int32_t pack_position(std::int32_t x, std::int32_t y)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(x) & 0xFFFF)
                                     | (static_cast<std::uint32_t>(y) & 0xFFFF) << 16);
}

// The x coordinate of a packed position, 0 to 65535.
constexpr std::int32_t position_x(std::int32_t lParam)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(lParam) & 0xFFFF);
}

// The y coordinate of a packed position, 0 to 65535.
constexpr std::int32_t position_y(std::int32_t lParam)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(lParam) >> 16);
}

// An integer rectangle in window coordinates.
struct Rect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

// The platform is also the Window the renderer draws through.
class Platform : public Window {
public:
    // InitWindowClass: register the main window's class "VelkWindow"; false if refused.
    virtual bool register_class() = 0;
    // CreateMainWindow: the primary screen's width and height in pixels.
    virtual void screen_size(std::int32_t& width, std::int32_t& height) = 0;
    // CreateMainWindow: create the borderless window "Velk Flame ScreenSaver"
    // over (0, 0, width, height), delivering Msg::create to MainWindowProc before
    // returning; false if no window could be made.
    virtual bool create_window(std::int32_t width, std::int32_t height) = 0;
    // CreateMainWindow: the display's bits per pixel (below 24 ends start-up).
    virtual int bits_per_pixel() = 0;
    // CreateMainWindow: show the window and paint it.
    virtual void show_window() = 0;
    // CreateMainWindow, programdriver: discard every queued keyboard and mouse
    // message (kInputFirst to kInputLast) without handling it.
    virtual void drop_input() = 0;

    // MainWindowProc on create, move and size: the window's client rectangle.
    virtual Rect client_rect() = 0;
    // MainWindowProc on create: make the back buffer, xres × yres, black.
    virtual void create_back_buffer() = 0;
    // MainWindowProc on destroy: free the back buffer.
    virtual void free_back_buffer() = 0;
    // MainWindowProc on create (hide) and destroy (show): the mouse cursor.
    virtual void show_cursor(bool show) = 0;
    // MainWindowProc on move and size: mark the whole window for repainting.
    virtual void invalidate() = 0;
    // MainWindowProc on paint: copy the invalid part of the back buffer to the
    // same place on the window.
    virtual void paint() = 0;
    // MainWindowProc for a close request: queue a message to the window itself.
    virtual void post_message(Msg message) = 0;
    // MainWindowProc on destroy: queue the quit message with this exit code.
    virtual void post_quit(std::uint32_t code) = 0;
    // MainWindowProc for every message it does not handle: the system's default
    // processing, and its result.
    virtual std::int32_t default_proc(const Message& message) = 0;

    // ProgramDriver: take the next queued message, never waiting; false if none.
    virtual bool peek_message(Message& message) = 0;
    // ProgramDriver: hand a message to the window procedure.
    virtual void dispatch(const Message& message) = 0;

    // programdriver: the calendar time in whole seconds.
    virtual std::uint32_t calendar_seconds() = 0;
    // programdriver: move the mouse cursor to this position in the main window.
    virtual void set_cursor_pos(std::int32_t x, std::int32_t y) = 0;
    // programdriver: paint the window's rectangle and the whole back buffer black.
    virtual void clear(const Rect& window_rect) = 0;
    // programdriver: hold for this many milliseconds, handling nothing.
    virtual void sleep(std::uint32_t milliseconds) = 0;

    // WinMain: show a modal error box with an OK button; returns once dismissed.
    virtual void message_box(const char* text, const char* caption) = 0;

protected:
    ~Platform() = default;
};

}  // namespace velk
