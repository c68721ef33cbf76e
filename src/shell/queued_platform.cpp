// The base of the platforms that keep their own message queue.
#include "queued_platform.h"

#include <ctime>

#include "velkflamess.h"

namespace velk {

void QueuedPlatform::invalidate()
{
    paint_pending_ = true;
}

void QueuedPlatform::post_message(Msg message)
{
    posted_.push_back(Message{message, 0, 0});
}

void QueuedPlatform::post_quit(std::uint32_t code)
{
    quit_posted_ = true;
    quit_code_ = code;
}

std::int32_t QueuedPlatform::default_proc(const Message& message)
{
    // The destroy is handled inside this call, not queued: the window procedure is re-entered,
    // frees the back buffer and posts the quit before this returns.
    if (message.message == Msg::close)
        return MainWindowProc(*this, Msg::destroy, 0, 0);
    return 0;
}

bool QueuedPlatform::peek_message(Message& message)
{
    if (!posted_.empty()) {
        message = posted_.front();
        posted_.pop_front();
        return true;
    }
    // Reached only with posted_ empty, so even a message posted after the quit is taken before it.
    if (quit_posted_) {
        quit_posted_ = false;
        message = Message{Msg::quit, quit_code_, 0};
        return true;
    }
    if (next_event(message))
        return true;
    // A repaint waits until no event is left, so several invalidations in between cost one paint.
    // The flag is cleared before the message is handed out, so a later invalidate asks for a new
    // one.
    if (!paint_pending_)
        return false;
    paint_pending_ = false;
    message = Message{Msg::paint, 0, 0};
    return true;
}

void QueuedPlatform::dispatch(const Message& message)
{
    MainWindowProc(*this, message.message, message.wParam, message.lParam);
}

std::uint32_t QueuedPlatform::calendar_seconds()
{
    return static_cast<std::uint32_t>(std::time(nullptr));
}

bool QueuedPlatform::anything_posted() const
{
    return !posted_.empty() || quit_posted_;
}

}  // namespace velk
