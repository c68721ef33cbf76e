// The full-screen main window: its set-up and the messages it handles.
#include <cstdlib>

#include "velkflamess.h"

namespace velk {

Rect ClientRes;

namespace {

// The mouse reference point: where the image cycle parks the cursor.
std::int32_t xposold;
std::int32_t yposold;
// The last mouse position seen.
std::int32_t xposnew;
std::int32_t yposnew;
// Whether the back buffer is live: the end-of-run handling frees it and shows
// the cursor once, however many close requests were queued.
bool running;

constexpr std::int32_t kMouseSlack = 5;

std::int32_t close_request(Platform& platform)
{
    platform.post_message(Msg::destroy);
    return 0;
}

void on_create(Platform& platform)
{
    initialize();
    ClientRes = platform.client_rect();
    platform.create_back_buffer();
    xposold = kParkX;
    yposold = kParkY;
    platform.show_cursor(false);
    running = true;
}

void on_destroy(Platform& platform)
{
    if (running) {
        platform.show_cursor(true);
        platform.free_back_buffer();
        running = false;
    }
    platform.post_quit(0);
}

std::int32_t on_mousemove(Platform& platform, std::int32_t lParam)
{
    xposnew = position_x(lParam);
    yposnew = position_y(lParam);
    if (std::abs(xposnew - xposold) > kMouseSlack || std::abs(yposnew - yposold) > kMouseSlack)
        return close_request(platform);
    return 0;
}

}  // namespace

std::int32_t InitWindowClass(Platform& platform)
{
    return platform.register_class() ? 0 : 1;
}

std::int32_t CreateMainWindow(Platform& platform)
{
    platform.screen_size(xres, yres);
    if (!platform.create_window(xres, yres))
        return 2;
    g_hWnd = &platform;
    if (platform.bits_per_pixel() < 24)
        return 3;
    platform.show_window();
    platform.drop_input();
    return 0;
}

std::int32_t MainWindowProc(Platform& platform, Msg message, std::uint32_t wParam, std::int32_t lParam)
{
    switch (message) {
    case Msg::create:
        on_create(platform);
        return 0;
    case Msg::destroy:
        on_destroy(platform);
        return 0;
    case Msg::move:
    case Msg::size:
        platform.invalidate();
        ClientRes = platform.client_rect();
        return 0;
    case Msg::paint:
        platform.paint();
        return 0;
    case Msg::keydown:
        return wParam == kVkReturn ? 0 : close_request(platform);
    case Msg::mousemove:
        return on_mousemove(platform, lParam);
    case Msg::lbuttondown:
    case Msg::rbuttondown:
    case Msg::mbuttondown:
        return close_request(platform);
    default:
        return platform.default_proc(Message{message, wParam, lParam});
    }
}

}  // namespace velk
