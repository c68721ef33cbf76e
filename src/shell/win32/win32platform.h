// The screen saver's platform on the Windows windowing and drawing services:
// the main window with its window procedure, a 32-bit DIB section as the back
// buffer, the thread's message queue, the cursor and the error box.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>

#include "platform.h"

namespace velk {

class Win32Platform final : public Platform {
public:
    // instance is the module's; show_command is what ShowWindow gets. One
    // platform per process: the window procedure finds it through a global.
    Win32Platform(HINSTANCE instance, int show_command);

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
    void invalidate() override;
    void paint() override;
    void post_message(Msg message) override;
    void post_quit(std::uint32_t code) override;
    std::int32_t default_proc(const Message& message) override;

    bool peek_message(Message& message) override;
    void dispatch(const Message& message) override;

    std::uint32_t calendar_seconds() override;
    void set_cursor_pos(std::int32_t x, std::int32_t y) override;
    void clear(const Rect& window_rect) override;
    void sleep(std::uint32_t milliseconds) override;

    void message_box(const char* text, const char* caption) override;

private:
    // A message being handled by the window procedure, kept whole: its
    // parameters are pointer-sized and its default result may be too, while
    // the logic sees them cut to 32 bits. Nested sends stack up through outer.
    struct NativeCall {
        HWND hwnd;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        bool defaulted;
        NativeCall* outer;
    };

    static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HINSTANCE instance_;
    int show_command_;
    HWND hwnd_ = nullptr;
    HDC back_dc_ = nullptr;        // g_vhdc: the back buffer's memory context
    HBITMAP back_bitmap_ = nullptr; // g_hBitmap: a top-down 32-bit DIB section
    HGDIOBJ old_bitmap_ = nullptr;
    HGDIOBJ old_brush_ = nullptr;
    std::uint32_t* pixels_ = nullptr; // the DIB section's memory, 0x00RRGGBB words
    HDC pass_dc_ = nullptr;        // the window's context for the pass under way
    MSG queued_{};                 // the message peek_message took last
    NativeCall* current_ = nullptr; // the innermost message in the window procedure
};

}  // namespace velk
