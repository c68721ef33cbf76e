// Start-up and the message loop.
#include "velkflamess.h"

namespace velk {

// Sets up the window, then takes message loop turns until the quit message gives the exit code.
const char* const errormessage[3] = {
    "Couldn't register main window class.",
    "Couldn't create main window.",
    "Couldn't initialize graphics.",
};

bool ProgramDriverTurn(Platform& platform, std::uint32_t& code, const IdleStep& idle)
{
    Message message;
    if (!platform.peek_message(message)) {
        // Idle work runs only on an empty queue, and messages arriving during a step wait until it
        // returns.
        idle(platform);
        return false;
    }
    if (message.message == Msg::quit) {
        // Quit is not dispatched, and only this turn writes code.
        code = message.wParam;
        return true;
    }
    platform.dispatch(message);
    return false;
}

std::uint32_t ProgramDriver(Platform& platform, const IdleStep& idle)
{
    std::uint32_t code = 0;
    while (!ProgramDriverTurn(platform, code, idle)) {
    }
    return code;
}

std::int32_t WinMain(Platform& platform, const IdleStep& idle)
{
    std::int32_t error = InitWindowClass(platform);
    if (error == 0)
        error = CreateMainWindow(platform);
    if (error == 0)
        return static_cast<std::int32_t>(ProgramDriver(platform, idle));
    // Error codes start at 1: code 2, no window, picks errormessage[1].
    platform.message_box(errormessage[error - 1], "Error");
    return 0;
}

}  // namespace velk
