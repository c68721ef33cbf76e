// The platform on Windows USER, GDI and KERNEL.
#include "win32platform.h"

#include <ctime>

#include "velkflame_rc.h"
#include "velkflamess.h"

namespace velk {

namespace {

constexpr char kClassName[] = "VelkWindow";
constexpr char kTitle[] = "Velk Flame ScreenSaver";
constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
constexpr DWORD kWindowStyle = WS_POPUP | WS_VISIBLE;
constexpr UINT kErrorBoxStyle = MB_OK | MB_ICONEXCLAMATION;

Win32Platform* the_platform;

HBRUSH black_brush()
{
    return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
}

}  // namespace

Win32Platform::Win32Platform(HINSTANCE instance, int show_command)
    : instance_(instance), show_command_(show_command)
{
    the_platform = this;
}

bool Win32Platform::register_class()
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = kClassStyle;
    wc.lpfnWndProc = window_proc;
    wc.hInstance = instance_;
    wc.hIcon = LoadIconA(instance_, MAKEINTRESOURCEA(IDI_VELKFLAME));
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32515)); // IDC_CROSS
    wc.hbrBackground = black_brush();
    wc.lpszClassName = kClassName;
    return RegisterClassExA(&wc) != 0;
}

void Win32Platform::screen_size(std::int32_t& width, std::int32_t& height)
{
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
}

// A screen the system reports with no size, or a back buffer that could not
// be made, is a window that could not be made (the window, if any, stays until
// the process ends, as it does on a display of too few colours).
bool Win32Platform::create_window(std::int32_t width, std::int32_t height)
{
    if (width <= 0 || height <= 0)
        return false;
    HWND hwnd = CreateWindowExA(0, kClassName, kTitle, kWindowStyle, 0, 0, width, height,
                                nullptr, nullptr, instance_, nullptr);
    if (hwnd)
        hwnd_ = hwnd;
    return hwnd != nullptr && pixels_ != nullptr;
}

// Every message of the window goes through MainWindowProc. The creation
// message arrives inside CreateWindowExA, before it returns the handle, so the
// handle is taken from the first message.
LRESULT CALLBACK Win32Platform::window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Win32Platform& self = *the_platform;
    if (!self.hwnd_)
        self.hwnd_ = hwnd;
    NativeCall call{hwnd, message, wParam, lParam, 0, false, self.current_};
    self.current_ = &call;
    std::int32_t result = MainWindowProc(self, static_cast<Msg>(message),
                                         static_cast<std::uint32_t>(wParam),
                                         static_cast<std::int32_t>(lParam));
    self.current_ = call.outer;
    return call.defaulted ? call.result : result;
}

Rect Win32Platform::client_rect()
{
    RECT r{};
    GetClientRect(hwnd_, &r);
    return Rect{r.left, r.top, r.right, r.bottom};
}

// Top-down 32-bit DIB: row 0 first, each pixel one little-endian word with
// blue, green, red in its low three bytes, which is 0x00RRGGBB.
void Win32Platform::create_back_buffer()
{
    HDC window_dc = GetDC(hwnd_);
    back_dc_ = CreateCompatibleDC(window_dc);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = xres;
    info.bmiHeader.biHeight = -yres;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    back_bitmap_ = CreateDIBSection(window_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(hwnd_, window_dc);
    if (back_bitmap_ == nullptr || bits == nullptr) {
        free_back_buffer();
        return;
    }
    pixels_ = static_cast<std::uint32_t*>(bits);
    old_bitmap_ = SelectObject(back_dc_, back_bitmap_);
    old_brush_ = SelectObject(back_dc_, black_brush());
    PatBlt(back_dc_, 0, 0, xres, yres, PATCOPY);
}

void Win32Platform::show_cursor(bool show)
{
    ShowCursor(show ? TRUE : FALSE);
}

int Win32Platform::bits_per_pixel()
{
    HDC dc = GetDC(hwnd_);
    int bits = GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(hwnd_, dc);
    return bits;
}

void Win32Platform::show_window()
{
    ShowWindow(hwnd_, show_command_);
    UpdateWindow(hwnd_);
}

void Win32Platform::drop_input()
{
    MSG msg;
    while (PeekMessageA(&msg, hwnd_, kInputFirst, kInputLast, PM_NOREMOVE))
        PeekMessageA(&msg, hwnd_, kInputFirst, kInputLast, PM_REMOVE);
}

bool Win32Platform::peek_message(Message& message)
{
    if (!PeekMessageA(&queued_, nullptr, 0, 0, PM_REMOVE))
        return false;
    message = Message{static_cast<Msg>(queued_.message),
                      static_cast<std::uint32_t>(queued_.wParam),
                      static_cast<std::int32_t>(queued_.lParam)};
    return true;
}

// The logic dispatches the message it has just peeked: send that one whole.
void Win32Platform::dispatch(const Message&)
{
    TranslateMessage(&queued_);
    DispatchMessageA(&queued_);
}

// The message in hand is defaulted with its own window and full parameters,
// and its full result is what the window procedure returns.
std::int32_t Win32Platform::default_proc(const Message& message)
{
    NativeCall* call = current_;
    if (call && call->message == static_cast<UINT>(message.message)) {
        call->result = DefWindowProcA(call->hwnd, call->message, call->wParam, call->lParam);
        call->defaulted = true;
        return static_cast<std::int32_t>(call->result);
    }
    return static_cast<std::int32_t>(DefWindowProcA(hwnd_, static_cast<UINT>(message.message),
                                                    message.wParam, message.lParam));
}

void Win32Platform::invalidate()
{
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void Win32Platform::paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    const RECT& r = ps.rcPaint;
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, back_dc_, r.left, r.top, SRCCOPY);
    EndPaint(hwnd_, &ps);
}

void Win32Platform::post_message(Msg message)
{
    PostMessageA(hwnd_, static_cast<UINT>(message), 0, 0);
}

void Win32Platform::post_quit(std::uint32_t code)
{
    PostQuitMessage(static_cast<int>(code));
}

std::uint32_t Win32Platform::calendar_seconds()
{
    return static_cast<std::uint32_t>(std::time(nullptr));
}

void Win32Platform::set_cursor_pos(std::int32_t x, std::int32_t y)
{
    SetCursorPos(x, y);
}

void Win32Platform::clear(const Rect& window_rect)
{
    HDC dc = GetDC(hwnd_);
    SelectObject(dc, black_brush());
    RECT on_window{window_rect.left, window_rect.top, window_rect.right, window_rect.bottom};
    FillRect(dc, &on_window, black_brush());
    RECT whole{0, 0, xres, yres};
    FillRect(back_dc_, &whole, black_brush());
    ReleaseDC(hwnd_, dc);
}

// GDI may still hold fills of the back buffer in its batch: flush them before
// the renderer writes the memory directly.
std::uint32_t* Win32Platform::obtain()
{
    pass_dc_ = GetDC(hwnd_);
    GdiFlush();
    return pixels_;
}

void Win32Platform::copy()
{
    BitBlt(pass_dc_, 0, 0, xres, yres, back_dc_, 0, 0, SRCCOPY);
}

void Win32Platform::release()
{
    ReleaseDC(hwnd_, pass_dc_);
    pass_dc_ = nullptr;
}

void Win32Platform::sleep(std::uint32_t milliseconds)
{
    Sleep(milliseconds);
}

void Win32Platform::free_back_buffer()
{
    if (old_bitmap_ != nullptr) {
        SelectObject(back_dc_, old_brush_);
        SelectObject(back_dc_, old_bitmap_);
    }
    if (back_bitmap_ != nullptr)
        DeleteObject(back_bitmap_);
    DeleteDC(back_dc_);
    back_bitmap_ = nullptr;
    back_dc_ = nullptr;
    old_bitmap_ = nullptr;
    old_brush_ = nullptr;
    pixels_ = nullptr;
}

void Win32Platform::message_box(const char* text, const char* caption)
{
    MessageBoxA(nullptr, text, caption, kErrorBoxStyle);
}

}  // namespace velk
