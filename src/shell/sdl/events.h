// SDL's events as the main window's messages.
#pragma once

#include <SDL.h>

#include "platform.h"

namespace velk {

// A system key press (Alt alone, F10, any key with Alt held): not a keydown,
// so it gets the default processing.
constexpr Msg kSysKeyDown = static_cast<Msg>(0x0104);

// What an SDL event means to the main window: true with its message, false
// when the window has no use for the event.
bool translate(const SDL_Event& event, Message& message);

}  // namespace velk
