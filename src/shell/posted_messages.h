// The part of a message queue that a platform without a system queue keeps
// itself: the messages the program posts to its own window, then its quit,
// and a repaint asked for.
#pragma once

#include <cstdint>
#include <deque>

#include "platform.h"

namespace velk {

class PostedMessages {
public:
    // Queues a message to the window itself.
    void post(Msg message) { posted_.push_back(Message{message, 0, 0}); }
    // Queues the quit message with this exit code, behind every posted message.
    void post_quit(std::uint32_t code)
    {
        quit_posted_ = true;
        quit_code_ = code;
    }
    // Asks for one repaint, however often asked before it is taken.
    void invalidate() { paint_pending_ = true; }
    // Takes the repaint asked for; false if none.
    bool take_paint(Message& message)
    {
        if (!paint_pending_)
            return false;
        paint_pending_ = false;
        message = Message{Msg::paint, 0, 0};
        return true;
    }
    // Takes the next posted message or the quit, in that order; false if none.
    bool take(Message& message)
    {
        if (!posted_.empty()) {
            message = posted_.front();
            posted_.pop_front();
            return true;
        }
        if (!quit_posted_)
            return false;
        quit_posted_ = false;
        message = Message{Msg::quit, quit_code_, 0};
        return true;
    }

private:
    std::deque<Message> posted_;
    bool quit_posted_ = false;
    std::uint32_t quit_code_ = 0;
    bool paint_pending_ = false;
};

}  // namespace velk
