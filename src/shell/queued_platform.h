// The base of the platforms that keep their own message queue (SDL, the X11
// host, the web page): the messages the program posts to its window, its
// quit and a repaint asked for, taken in the system's order around the
// window system's own events; the default processing, the dispatch to the
// window procedure and the calendar clock. Win32 keeps the system's queue.
#pragma once

#include <cstdint>
#include <deque>

#include "platform.h"

namespace velk {

class QueuedPlatform : public Platform {
public:
    // Asks for one repaint, however often asked before it is taken.
    void invalidate() override;
    // Queues a message to the window itself.
    void post_message(Msg message) override;
    // Queues the quit message with this exit code, behind every posted message.
    void post_quit(std::uint32_t code) override;
    // A close destroys the window, which hands the destroy message to the
    // window procedure; nothing else does anything.
    std::int32_t default_proc(const Message& message) override;

    // In the system's order: the messages the program posted, then its quit,
    // then the window system's next event, then a repaint asked for.
    bool peek_message(Message& message) override;
    void dispatch(const Message& message) override;

    std::uint32_t calendar_seconds() override;

protected:
    ~QueuedPlatform() = default;

    // The window system's next message (input, a window event, a close it
    // asks for); false if none waits.
    virtual bool next_event(Message& message) = 0;
    // Whether a posted message or the quit waits to be taken.
    bool anything_posted() const;

private:
    std::deque<Message> posted_;
    bool quit_posted_ = false;
    std::uint32_t quit_code_ = 0;
    bool paint_pending_ = false;
};

}  // namespace velk
