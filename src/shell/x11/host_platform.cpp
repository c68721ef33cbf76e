// The screen saver inside the host's window, on Xlib.
#include "host_platform.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <X11/Xlib.h>

#include "failure_cause.h"
#include "stop_signals.h"

namespace velk {

namespace {

// Set when the server reports the host's window gone: by its destroy event, or
// by an error from a request that named it.
bool window_gone;
unsigned long watched_window;

int on_x_error(Display*, XErrorEvent* error)
{
    if (error->resourceid == watched_window && (error->error_code == BadWindow || error->error_code == BadDrawable))
        window_gone = true;
    return 0;
}

// The server went away: nothing is left to draw on.
int on_x_io_error(Display*)
{
    std::fputs("velkflame: lost the connection to the X display\n", stderr);
    std::_Exit(1);
}

}  // namespace

HostPlatform::HostPlatform(unsigned long window) : window_(window)
{
    stop_signals::install({SIGTERM, SIGINT, SIGHUP});
}

HostPlatform::~HostPlatform()
{
    back_buffer_.free();
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

bool HostPlatform::open_display()
{
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        failure_cause::note(failure_cause::no_display());
        return false;
    }
    watched_window = window_;
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_x_io_error);
    return true;
}

bool HostPlatform::window_exists()
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, window_, &attributes) != 0;
}

std::uint32_t* HostPlatform::obtain()
{
    drawn_ = true;
    return back_buffer_.pixels();
}

void HostPlatform::copy()
{
    back_buffer_.show();
}

void HostPlatform::release()
{
}

// There is no class to register: the display is all we need.
bool HostPlatform::register_class()
{
    return display_ != nullptr;
}

// The host's window is our screen.
void HostPlatform::screen_size(std::int32_t& width, std::int32_t& height)
{
    XWindowAttributes attributes;
    const bool known = XGetWindowAttributes(display_, window_, &attributes) != 0;
    width = known ? attributes.width : 0;
    height = known ? attributes.height : 0;
}

// Nothing is made: we watch the host's window for size changes, exposure and
// its end (no input: the host owns it), and hand the creation message to the
// window procedure.
bool HostPlatform::create_window(std::int32_t width, std::int32_t height)
{
    if (width <= 0 || height <= 0) {
        failure_cause::note("the window " + window_name() + " is gone");
        return false;
    }
    width_ = width;
    height_ = height;
    XSelectInput(display_, window_, StructureNotifyMask | ExposureMask);
    MainWindowProc(*this, Msg::create, 0, 0);
    if (back_buffer_.pixels() != nullptr)
        return true;
    failure_cause::note("no memory for a back buffer of " + std::to_string(width) + "x" + std::to_string(height));
    return false;
}

// An input-only window has no depth: nothing can be drawn in it.
int HostPlatform::bits_per_pixel()
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window_, &attributes) == 0) {
        failure_cause::note("the window " + window_name() + " is gone");
        return 0;
    }
    if (attributes.c_class == InputOnly)
        failure_cause::note("the window " + window_name() + " is input-only: nothing can be drawn in it");
    else if (attributes.depth < 24)
        failure_cause::note("the window " + window_name() + " is " + std::to_string(attributes.depth)
                            + " bits deep; the flames need at least 24");
    return attributes.depth;
}

std::string HostPlatform::window_name() const
{
    char name[20];
    std::snprintf(name, sizeof name, "0x%lx", window_);
    return name;
}

void HostPlatform::show_window()
{
    dispatch(Message{Msg::paint, 0, 0});
}

void HostPlatform::drop_input()
{
}

Rect HostPlatform::client_rect()
{
    return Rect{0, 0, width_, height_};
}

void HostPlatform::create_back_buffer()
{
    back_buffer_.create(display_, window_, xres, yres);
}

void HostPlatform::free_back_buffer()
{
    back_buffer_.free();
}

void HostPlatform::show_cursor(bool)
{
}

void HostPlatform::paint()
{
    back_buffer_.show();
}

// The window's size changes and exposures, then the end asked for by a signal
// or by the window's destruction.
bool HostPlatform::next_event(Message& message)
{
    while (!close_sent_ && XPending(display_) > 0 && !window_gone) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == window_)
            window_gone = true;
        if (event.type == ConfigureNotify && event.xconfigure.window == window_
            && (event.xconfigure.width != width_ || event.xconfigure.height != height_)) {
            width_ = event.xconfigure.width;
            height_ = event.xconfigure.height;
            message = Message{Msg::size, 0, 0};
            return true;
        }
        if (event.type == Expose && event.xexpose.count == 0) {
            message = Message{Msg::paint, 0, 0};
            return true;
        }
    }
    if (close_sent_ || !(stop_signals::requested() || window_gone))
        return false;
    close_sent_ = true;
    message = Message{Msg::close, 0, 0};
    return true;
}

void HostPlatform::set_cursor_pos(std::int32_t, std::int32_t)
{
}

// A new image begins: the back buffer takes the window's present size, so the
// whole image is drawn at it. A buffer nothing has drawn on since it was made
// is black on the window already.
void HostPlatform::clear(const Rect&)
{
    const bool resized = follow_window_size();
    std::uint32_t* pixels = back_buffer_.pixels();
    if (pixels == nullptr || !(drawn_ || resized))
        return;
    drawn_ = false;
    if (!resized)
        std::fill_n(pixels, static_cast<std::size_t>(xres) * static_cast<std::size_t>(yres), 0u);
    back_buffer_.show();
}

// A fresh buffer, black, when the window's size has changed: true if so. The
// old one is kept when the new one cannot be had.
bool HostPlatform::follow_window_size()
{
    if (width_ == back_buffer_.width() && height_ == back_buffer_.height())
        return false;
    XBackBuffer resized;
    if (!resized.create(display_, window_, width_, height_))
        return false;
    back_buffer_.swap(resized);
    xres = width_;
    yres = height_;
    return true;
}

// The hold ends early when a signal comes or the window is destroyed. A repaint
// asked for meanwhile is served at once from the back buffer (nothing is
// drawn); every other event waits in the queue.
void HostPlatform::sleep(std::uint32_t milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        serve_hold_events();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (stop_signals::requested() || window_gone || left <= 0)
            return;
        stop_signals::wait(static_cast<std::uint32_t>(left), ConnectionNumber(display_));
    }
}

void HostPlatform::serve_hold_events()
{
    XEvent event;
    if (XCheckTypedWindowEvent(display_, window_, DestroyNotify, &event))
        window_gone = true;
    bool exposed = false;
    while (XCheckTypedWindowEvent(display_, window_, Expose, &event))
        exposed = true;
    if (exposed && !window_gone)
        back_buffer_.show();
}

// No one is there to click a box: the text goes to standard error.
void HostPlatform::message_box(const char* text, const char* caption)
{
    failure_cause::report();
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

}  // namespace velk
