// The queue that the SDL, X11-host and web layers share: the order in which
// posted messages, the quit, the window system's events and a repaint are
// taken, and the default processing of a close.
#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

#include "queued_platform.h"
#include "velkflamess.h"

namespace velk::test {
namespace {

// The base with a scripted window system and nothing else.
class ScriptedQueue final : public QueuedPlatform {
public:
    std::deque<Message> events;

    std::uint32_t* obtain() override { return nullptr; }
    void copy() override {}
    void release() override {}
    bool register_class() override { return true; }
    void screen_size(std::int32_t& width, std::int32_t& height) override { width = height = 0; }
    bool create_window(std::int32_t, std::int32_t) override { return false; }
    int bits_per_pixel() override { return 32; }
    void show_window() override {}
    void drop_input() override {}
    Rect client_rect() override { return Rect{0, 0, 0, 0}; }
    void create_back_buffer() override {}
    void free_back_buffer() override {}
    void show_cursor(bool) override {}
    void paint() override {}
    void set_cursor_pos(std::int32_t, std::int32_t) override {}
    void clear(const Rect&) override {}
    void sleep(std::uint32_t) override {}
    void message_box(const char*, const char*) override {}

    // Every message waiting, taken in turn: its number and wParam.
    std::vector<std::pair<Msg, std::uint32_t>> drain()
    {
        std::vector<std::pair<Msg, std::uint32_t>> taken;
        Message message{};
        while (peek_message(message))
            taken.emplace_back(message.message, message.wParam);
        return taken;
    }

private:
    bool next_event(Message& message) override
    {
        if (events.empty())
            return false;
        message = events.front();
        events.pop_front();
        return true;
    }
};

using Taken = std::vector<std::pair<Msg, std::uint32_t>>;

TEST(QueuedPlatform, TakesPostedMessagesThenTheQuitThenEventsThenOneRepaint)
{
    ScriptedQueue queue;
    queue.events = {Message{Msg::keydown, 'A', 0}, Message{Msg::size, 0, 0}};
    queue.invalidate();
    queue.post_quit(3);
    queue.post_message(Msg::destroy);
    queue.invalidate();
    queue.post_message(Msg::close);

    const Taken expected{{Msg::destroy, 0}, {Msg::close, 0}, {Msg::quit, 3},
                         {Msg::keydown, 'A'}, {Msg::size, 0}, {Msg::paint, 0}};
    EXPECT_EQ(queue.drain(), expected);
}

TEST(QueuedPlatform, DefaultProcessingDestroysTheWindowOnCloseOnly)
{
    ScriptedQueue queue;
    EXPECT_EQ(queue.default_proc(Message{static_cast<Msg>(0x0202), 0, 0}), 0);
    EXPECT_TRUE(queue.drain().empty());

    EXPECT_EQ(queue.default_proc(Message{Msg::close, 0, 0}), 0);
    EXPECT_EQ(queue.drain(), (Taken{{Msg::quit, 0}}));
}

}  // namespace
}  // namespace velk::test
