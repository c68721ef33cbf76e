// The screen saver's platform on SDL 2.
#include "sdl_platform.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "events.h"
#include "failure_cause.h"
#include "icon.h"
#include "stop_signals.h"

namespace velk {

namespace {

constexpr char kClassName[] = "VelkWindow";
constexpr char kTitle[] = "Velk Flame ScreenSaver";

// Wayland is tried only where its socket can be: without a valid runtime
// directory its client library prints a complaint of its own, which would come
// before our error text.
const char* video_drivers()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && runtime[0] == '/' ? "x11,wayland" : "x11";
}

// On a screen of 8 bits per pixel SDL's X11 box takes its colours' RGB words
// as pixel numbers, which leaves its button a blank block. There it gets
// colours whose low byte is the number of the preset black (0) or white (1)
// entry, and which read as black and yellow where colours are allocated.
constexpr SDL_MessageBoxColorScheme kFewColours{{
    {0, 0, 0},       // background
    {255, 255, 1},   // text
    {255, 255, 1},   // button border
    {0, 0, 0},       // button background
    {0, 0, 0},       // selected button
}};

// Where the window system's events cannot be watched, the hold looks for them
// this often (milliseconds).
constexpr long long kEventlessSlice = 50;

// An event watch: notes, in the flag it is given, that the window needs a repaint.
int note_exposure(void* exposed, SDL_Event* event)
{
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_EXPOSED)
        *static_cast<bool*>(exposed) = true;
    return 0;
}

// Whether the window is an X window, with its display and id in info.
bool on_x11(SDL_Window* window, SDL_SysWMinfo& info)
{
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11;
}

// Bits per pixel; on X11 the window's depth, as SDL knows no pixel format for
// a 30-bit visual, which the back buffer shows all the same.
int window_depth(SDL_Window* window)
{
    SDL_SysWMinfo info;
    XWindowAttributes attributes;
    if (on_x11(window, info) && XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0)
        return attributes.depth;
    const Uint32 format = SDL_GetWindowPixelFormat(window);
    return format == SDL_PIXELFORMAT_UNKNOWN ? 0 : static_cast<int>(SDL_BITSPERPIXEL(format));
}

const SDL_MessageBoxColorScheme* box_colours()
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && SDL_BITSPERPIXEL(mode.format) <= 8)
        return &kFewColours;
    return nullptr;
}

}  // namespace

SdlPlatform::SdlPlatform(bool input_ends_hold) : input_ends_hold_(input_ends_hold)
{
}

SdlPlatform::~SdlPlatform()
{
    back_buffer_.free();
    if (window_ != nullptr)
        SDL_DestroyWindow(window_);
    if (cursor_ != nullptr)
        SDL_FreeCursor(cursor_);
    if (sdl_started_)
        SDL_Quit();
}

std::uint32_t* SdlPlatform::obtain()
{
    return back_buffer_.draw();
}

void SdlPlatform::copy()
{
    back_buffer_.show();
}

void SdlPlatform::release()
{
}

// The class's facts that SDL takes before it starts: the real display drivers
// only (without them SDL falls back to an invisible off-screen one; the
// SDL_VIDEODRIVER variable still overrides), a plain X11 framebuffer for the
// window surface (a GL-backed one makes every copy some ten times dearer), and
// the X11 class name, which SDL reads from its environment as it starts.
// SIGTERM and SIGINT are ours, not SDL's: SDL's handlers could not end a hold.
bool SdlPlatform::register_class()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    stop_signals::install({SIGTERM, SIGINT});
    SDL_SetHint(SDL_HINT_VIDEODRIVER, video_drivers());
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    setenv("SDL_VIDEO_X11_WMCLASS", kClassName, 1);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kClassName, 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        failure_cause::note(failure_cause::no_display() + " (SDL: " + SDL_GetError() + ")");
        return false;
    }
    sdl_started_ = true;
    SDL_StopTextInput();
    cursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
    SDL_SetCursor(cursor_);
    return true;
}

// A screen that cannot be measured has no size, which create_window refuses.
void SdlPlatform::screen_size(std::int32_t& width, std::int32_t& height)
{
    SDL_Rect bounds{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(0, &bounds) != 0)
        bounds = SDL_Rect{0, 0, 0, 0};
    left_ = bounds.x;
    top_ = bounds.y;
    width = bounds.w;
    height = bounds.h;
}

// The window is made hidden so that its creation message runs before anything
// is on the screen; it then appears black, as a window of a class with a
// black background does. A screen of no size, or a back buffer that could not
// be made, is a window that could not be made.
bool SdlPlatform::create_window(std::int32_t width, std::int32_t height)
{
    if (width <= 0 || height <= 0) {
        failure_cause::note(std::string("the screen's size is unknown (") + SDL_GetError() + ")");
        return false;
    }
    window_ = SDL_CreateWindow(kTitle, left_, top_, width, height, SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) {
        failure_cause::note(std::string("no window (") + SDL_GetError() + ")");
        return false;
    }
    set_icon();
    MainWindowProc(*this, Msg::create, 0, 0);
    if (back_buffer_.pixels() == nullptr) {
        failure_cause::note("no memory for a back buffer of " + std::to_string(width) + "x" + std::to_string(height));
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    SDL_ShowWindow(window_);
    back_buffer_.show();
    return true;
}

int SdlPlatform::bits_per_pixel()
{
    const int bits = window_depth(window_);
    if (bits < 24)
        failure_cause::note("the screen has " + std::to_string(bits) + " bits per pixel; the flames need at least 24");
    return bits;
}

void SdlPlatform::show_window()
{
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    dispatch(Message{Msg::paint, 0, 0});
}

void SdlPlatform::drop_input()
{
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
}

Rect SdlPlatform::client_rect()
{
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    return Rect{0, 0, width, height};
}

void SdlPlatform::create_back_buffer()
{
    back_buffer_.create(window_, xres, yres);
}

void SdlPlatform::free_back_buffer()
{
    back_buffer_.free();
}

void SdlPlatform::show_cursor(bool show)
{
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void SdlPlatform::paint()
{
    back_buffer_.show();
}

// The close a stop signal asks for, then input and window events.
bool SdlPlatform::next_event(Message& message)
{
    if (stop_signals::requested() && !stop_delivered_) {
        stop_delivered_ = true;
        message = Message{Msg::close, 0, 0};
        return true;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (translate(event, message))
            return true;
    }
    return false;
}

// The position is in the main window, where the mouse test measures motion:
// the primary screen need not start at the desktop's (0, 0).
void SdlPlatform::set_cursor_pos(std::int32_t x, std::int32_t y)
{
    SDL_WarpMouseInWindow(window_, x, y);
}

// The window's rectangle is its whole surface, which show() covers.
void SdlPlatform::clear(const Rect&)
{
    back_buffer_.clear();
}

// A stop signal cuts the hold short, and so does a close that input asks for
// where input ends the hold. A repaint asked for meanwhile is served at once
// from the back buffer (nothing is drawn); every other event waits in the
// queue, the repaint's own too, and input where it does not end the hold.
void SdlPlatform::sleep(std::uint32_t milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    const int events = event_connection();
    bool exposed = false;
    SDL_AddEventWatch(note_exposure, &exposed);
    for (;;) {
        take_hold_events(exposed);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (stop_signals::requested() || anything_posted() || left <= 0)
            break;
        const auto wait = events < 0 ? std::min<long long>(left, kEventlessSlice) : left;
        stop_signals::wait(static_cast<std::uint32_t>(wait), events);
    }
    SDL_DelEventWatch(note_exposure, &exposed);
}

// The events that came, a repaint served for each exposure noted in exposed;
// taken again after a copy, which may read events from the connection that a
// wait would not see.
void SdlPlatform::take_hold_events(bool& exposed)
{
    for (;;) {
        SDL_PumpEvents();
        if (input_ends_hold_)
            handle_hold_input();
        if (!std::exchange(exposed, false))
            return;
        back_buffer_.show();
    }
}

// The keyboard and mouse events taken so far, handled by the window procedure
// until one of them asks for a close.
void SdlPlatform::handle_hold_input()
{
    SDL_Event event;
    Message message;
    while (!anything_posted() && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_MOUSEWHEEL) == 1) {
        if (translate(event, message))
            dispatch(message);
    }
}

// The X connection, whose events a wait can watch; -1 elsewhere.
int SdlPlatform::event_connection()
{
    SDL_SysWMinfo info;
    return on_x11(window_, info) ? ConnectionNumber(info.info.x11.display) : -1;
}

// Where no box can be shown (no display at all), the text goes to standard
// error. A stop signal ends the program while the box is up.
void SdlPlatform::message_box(const char* text, const char* caption)
{
    failure_cause::report();
    stop_signals::exit_at_once();
    const SDL_MessageBoxButtonData ok{
        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"};
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_WARNING, nullptr, caption, text, 1, &ok, box_colours()};
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
        std::fprintf(stderr, "%s: %s\n", caption, text);
}

void SdlPlatform::set_icon()
{
    IconImage icon;
    if (!decode_icon(velkflame_ico, velkflame_ico_size, icon))
        return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.argb.data(), icon.width, icon.height, 32,
                                                              icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr)
        return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

}  // namespace velk
