// Start-up and the message loop.
#include "velkflamess.h"

namespace velk {

const char* const errormessage[3] = {
    "Couldn't register main window class.",
    "Couldn't create main window.",
    "Couldn't initialize graphics.",
};

std::uint32_t ProgramDriver(Platform& platform, const IdleStep& idle)
{
    for (;;) {
        Message message;
        if (platform.peek_message(message)) {
            if (message.message == Msg::quit)
                return message.wParam;
            platform.dispatch(message);
        } else {
            idle(platform);
        }
    }
}

std::int32_t WinMain(Platform& platform, const IdleStep& idle)
{
    std::int32_t error = InitWindowClass(platform);
    if (error == 0)
        error = CreateMainWindow(platform);
    if (error == 0)
        return static_cast<std::int32_t>(ProgramDriver(platform, idle));
    platform.message_box(errormessage[error - 1], "Error");
    return 0;
}

}  // namespace velk
