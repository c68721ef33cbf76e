// SDL's events as the main window's messages.
#include "events.h"

namespace velk {

namespace {

bool is_system_key(const SDL_Keysym& key)
{
    return key.sym == SDLK_LALT || key.sym == SDLK_RALT || key.sym == SDLK_F10
        || (key.mod & KMOD_ALT) != 0;
}

// Only Enter needs its virtual-key code; every other key gets a number above
// the virtual-key range, so none of them can pass for Enter.
std::uint32_t key_code(const SDL_Keysym& key)
{
    if (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER)
        return kVkReturn;
    return 0x100 + static_cast<std::uint32_t>(key.scancode);
}

bool translate_key(const SDL_KeyboardEvent& key, Message& message)
{
    message = {is_system_key(key.keysym) ? kSysKeyDown : Msg::keydown, key_code(key.keysym), 0};
    return true;
}

bool translate_button(const SDL_MouseButtonEvent& button, Message& message)
{
    Msg down;
    switch (button.button) {
    case SDL_BUTTON_LEFT: down = Msg::lbuttondown; break;
    case SDL_BUTTON_RIGHT: down = Msg::rbuttondown; break;
    case SDL_BUTTON_MIDDLE: down = Msg::mbuttondown; break;
    default: return false;
    }
    message = {down, 0, pack_position(button.x, button.y)};
    return true;
}

bool translate_window(const SDL_WindowEvent& window, Message& message)
{
    switch (window.event) {
    case SDL_WINDOWEVENT_EXPOSED: message = {Msg::paint, 0, 0}; return true;
    case SDL_WINDOWEVENT_MOVED: message = {Msg::move, 0, pack_position(window.data1, window.data2)}; return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED: message = {Msg::size, 0, pack_position(window.data1, window.data2)}; return true;
    case SDL_WINDOWEVENT_CLOSE: message = {Msg::close, 0, 0}; return true;
    default: return false;
    }
}

}  // namespace

bool translate(const SDL_Event& event, Message& message)
{
    switch (event.type) {
    case SDL_KEYDOWN:
        return translate_key(event.key, message);
    case SDL_MOUSEBUTTONDOWN:
        return translate_button(event.button, message);
    case SDL_MOUSEMOTION:
        message = {Msg::mousemove, 0, pack_position(event.motion.x, event.motion.y)};
        return true;
    case SDL_WINDOWEVENT:
        return translate_window(event.window, message);
    case SDL_QUIT: // the system's close: the window manager's, SIGINT or SIGTERM
        message = {Msg::close, 0, 0};
        return true;
    default:
        return false;
    }
}

}  // namespace velk
