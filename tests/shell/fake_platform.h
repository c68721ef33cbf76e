// A platform that records what the shell's logic asks of it, with a scripted
// message queue, and a way to run each scenario as a fresh program would.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "velkflamess.h"

namespace velk::test {

class FakePlatform final : public Platform {
public:
    // What was asked, in order, one entry per call ("pass 1", "release",
    // "sleep 5000", "dispatch 0x100 65 0", ...). Copies are only counted.
    std::vector<std::string> log;
    int copies = 0;
    int passes = 0;

    // The answers given.
    bool class_registered = true;
    bool window_created = true;
    int bits = 32;
    std::uint32_t seconds = 1000;
    std::int32_t width = 64;
    std::int32_t height = 48;
    Rect client{0, 0, 64, 48};

    // The queue: what is waiting now, and what arrives right after a call
    // whose log entry is the given one (its first occurrence from now on).
    std::deque<Message> queue;
    void arrive(const std::string& after, Message message) { arrivals_.emplace_back(after, message); }

    // The back buffer, xres × yres.
    std::vector<std::uint32_t> pixels;

    std::uint32_t* obtain() override;
    void copy() override { copies++; }
    void release() override { record("release"); }
    bool register_class() override;
    void screen_size(std::int32_t& w, std::int32_t& h) override;
    bool create_window(std::int32_t w, std::int32_t h) override;
    int bits_per_pixel() override;
    void show_window() override { record("show_window"); }
    void drop_input() override;
    Rect client_rect() override;
    void create_back_buffer() override;
    void free_back_buffer() override;
    void show_cursor(bool show) override { record(show ? "cursor show" : "cursor hide"); }
    void invalidate() override { record("invalidate"); }
    void paint() override { record("paint"); }
    void post_message(Msg message) override;
    void post_quit(std::uint32_t code) override;
    std::int32_t default_proc(const Message& message) override;
    bool peek_message(Message& message) override;
    void dispatch(const Message& message) override;
    std::uint32_t calendar_seconds() override;
    void set_cursor_pos(std::int32_t x, std::int32_t y) override;
    void clear(const Rect& window_rect) override;
    void sleep(std::uint32_t milliseconds) override;
    void message_box(const char* text, const char* caption) override;

private:
    void record(const std::string& entry);

    std::vector<std::pair<std::string, Message>> arrivals_;
};

// The log entry of a dispatched message.
std::string dispatched(Msg message, std::uint32_t wParam = 0, std::int32_t lParam = 0);

// A mouse report at (x, y).
Message mouse_at(int x, int y);

// How often entry appears in log.
int count(const std::vector<std::string>& log, const std::string& entry);

// Where entry first appears in log (log.size() if nowhere).
std::size_t find(const std::vector<std::string>& log, const std::string& entry);

// Runs scenario in a child process, which meets the logic's global state (the
// flame state, the image cycle's counters) as a fresh program does. The child
// reports its own failures; a failure there fails the calling test. Returns
// the number the scenario returns.
std::uint64_t isolated(const std::function<std::uint64_t()>& scenario);

}  // namespace velk::test
