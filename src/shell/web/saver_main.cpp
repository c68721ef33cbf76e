// The screen saver in a web page. The page makes a fresh module for every run
// and calls velk_run once: start-up as in WinMain, then the message loop one
// frame at a time, since a page must not block. A frame handles messages and
// passes until its time is used up (in the smooth mode, messages and one look
// for the worker's newest image), waits out a hold without handling any
// message (the smooth mode handles input there), shows the back buffer, and
// on the quit message hands the exit code to the page.
#include <cstdint>
#include <memory>
#include <string_view>

#include <emscripten.h>
#include <emscripten/html5.h>

#include "smooth_view.h"
#include "web_platform.h"

namespace {

using velk::Message;
using velk::Msg;
using velk::WebPlatform;

// The work a frame may do before it yields to the browser (a frame is 16.7 ms
// at 60 Hz): whole passes, so a pass that takes longer spans one frame.
constexpr double kFrameBudgetMs = 12;

WebPlatform* platform = nullptr;
velk::IdleStep idle_step = velk::programdriver; // or the smooth view's
bool smooth_mode = false;
std::uint64_t idle_steps = 0;                   // the smooth view's steps so far

EM_JS(void, page_ended, (unsigned code), { Module.velkPage.ended(code); });

bool is_system_key(const EmscriptenKeyboardEvent& key)
{
    const std::string_view name(key.key);
    return key.altKey || name == "Alt" || name == "AltGraph" || name == "F10";
}

EM_BOOL on_key(int, const EmscriptenKeyboardEvent* key, void*)
{
    // Only Enter needs its virtual-key code; other keys get numbers above the
    // virtual-key range, so none of them can pass for Enter.
    const bool enter = std::string_view(key->key) == "Enter";
    const std::uint32_t code = enter ? velk::kVkReturn : 0x100 + key->keyCode;
    platform->queue_input(Message{is_system_key(*key) ? velk::kSysKeyDown : Msg::keydown, code, 0});
    return EM_FALSE;
}

EM_BOOL on_mouse_down(int, const EmscriptenMouseEvent* mouse, void*)
{
    constexpr Msg kDown[] = {Msg::lbuttondown, Msg::mbuttondown, Msg::rbuttondown};
    if (mouse->button > 2)
        return EM_FALSE;
    platform->queue_input(Message{kDown[mouse->button], 0, velk::pack_position(mouse->targetX, mouse->targetY)});
    return EM_TRUE;
}

EM_BOOL on_mouse_move(int, const EmscriptenMouseEvent* mouse, void*)
{
    platform->queue_input(Message{Msg::mousemove, 0, velk::pack_position(mouse->targetX, mouse->targetY)});
    return EM_FALSE;
}

void listen()
{
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, on_key);
    emscripten_set_mousedown_callback("#canvas", nullptr, EM_FALSE, on_mouse_down);
    emscripten_set_mousemove_callback("#canvas", nullptr, EM_FALSE, on_mouse_move);
}

void end_run(std::uint32_t code)
{
    emscripten_cancel_main_loop();
    emscripten_html5_remove_all_event_listeners();
    page_ended(code);
}

// The smooth mode's hold takes input, as the program's does: the waiting
// messages are handled, and one that closes the window ends the run at once.
bool hold_input(std::uint32_t& code)
{
    Message message;
    while (platform->peek_message(message)) {
        if (message.message == Msg::quit) {
            code = message.wParam;
            return true;
        }
        platform->dispatch(message);
    }
    return false;
}

void frame()
{
    const double start = emscripten_get_now();
    const std::uint64_t looked = idle_steps;
    std::uint32_t code = 0;
    if (smooth_mode && platform->holding() && hold_input(code)) {
        platform->present();
        end_run(code);
        return;
    }
    while (!platform->holding() && emscripten_get_now() - start < kFrameBudgetMs
           && !(smooth_mode && idle_steps != looked)) {
        if (velk::ProgramDriverTurn(*platform, code, idle_step)) {
            platform->present();
            end_run(code);
            return;
        }
    }
    platform->present();
    platform->publish();
}

}  // namespace

extern "C" {

// Runs the screen saver on the page's canvas, plain or smooth; seed_given
// fixes the sequence. The pointer rests at (pointer_x, pointer_y) in CSS
// pixels, or is unknown if pointer_x is negative.
EMSCRIPTEN_KEEPALIVE void velk_run(int seed_given, std::uint32_t seed, int pointer_x, int pointer_y, int smooth)
{
    velk::cycle_settings.fixed_seed = seed_given != 0;
    velk::cycle_settings.seed = seed;
    smooth_mode = smooth != 0;
    if (smooth_mode) {
        auto view = std::make_shared<velk::web::SmoothView>();
        idle_step = [view](velk::Platform& on) {
            idle_steps++;
            return (*view)(on);
        };
    }
    platform = new WebPlatform();
    if (pointer_x >= 0)
        platform->pointer_at(pointer_x, pointer_y);
    std::int32_t error = velk::InitWindowClass(*platform);
    if (error == 0)
        error = velk::CreateMainWindow(*platform);
    if (error != 0) {
        platform->message_box(velk::errormessage[error - 1], "Error");
        page_ended(0);
        return;
    }
    listen();
    emscripten_set_main_loop(frame, 0, 0);
}

}
