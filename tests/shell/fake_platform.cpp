// A platform that records what the shell's logic asks of it.
#include "fake_platform.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

namespace velk::test {

namespace {

// A loop that never ends would hang the test: stop it here instead.
constexpr int kPassLimit = 200;

// The result is upper-case with no leading zeros, so 18 gives "0x12". Log entries are compared as
// exact text, so this form is part of what tests match on.
std::string hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

}  // namespace

// Builds the very text that dispatch() records, so a test can look a dispatch up with count() or
// find().
std::string dispatched(Msg message, std::uint32_t wParam, std::int32_t lParam)
{
    return "dispatch " + hex(static_cast<std::uint32_t>(message)) + " " + std::to_string(wParam) + " "
        + std::to_string(lParam);
}

Message mouse_at(int x, int y)
{
    // x fills the low 16 bits and y sits above them: (3, 2) packs to 131075. x must lie in 0 …
    // 65535, or its upper bits mix into y.
    return Message{Msg::mousemove, 0, x | y << 16};
}

int count(const std::vector<std::string>& log, const std::string& entry)
{
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

// A missing entry gives log.size(), which compares as later than every entry present.
std::size_t find(const std::vector<std::string>& log, const std::string& entry)
{
    return static_cast<std::size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
}

void FakePlatform::record(const std::string& entry)
{
    log.push_back(entry);
    // Arrivals waiting for this entry move to the back, keeping their order, then join the queue
    // and are erased, so each is delivered once.
    auto arrived = std::stable_partition(arrivals_.begin(), arrivals_.end(),
                                         [&](const auto& arrival) { return arrival.first != entry; });
    for (auto it = arrived; it != arrivals_.end(); ++it)
        queue.push_back(it->second);
    arrivals_.erase(arrived, arrivals_.end());
}

std::uint32_t* FakePlatform::obtain()
{
    // Counted per call, so "pass 3" names the third buffer request and an arrival can be tied to
    // it.
    if (++passes > kPassLimit) {
        ADD_FAILURE() << "the loop ran " << kPassLimit << " passes without ending";
        // _Exit doesn't flush stdio, so the failure text must go out first.
        std::fflush(stdout);
        std::_Exit(1);
    }
    record("pass " + std::to_string(passes));
    return pixels.data();
}

bool FakePlatform::register_class()
{
    record("register_class");
    return class_registered;
}

void FakePlatform::screen_size(std::int32_t& w, std::int32_t& h)
{
    record("screen_size");
    w = width;
    h = height;
}

bool FakePlatform::create_window(std::int32_t w, std::int32_t h)
{
    record("create_window " + std::to_string(w) + "x" + std::to_string(h));
    // The create message is handled inside this call, so what the handler records follows the
    // create_window entry directly.
    if (window_created)
        MainWindowProc(*this, Msg::create, 0, 0);
    return window_created;
}

int FakePlatform::bits_per_pixel()
{
    record("bits_per_pixel");
    return bits;
}

void FakePlatform::drop_input()
{
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [](const Message& m) {
                                   const auto number = static_cast<std::uint32_t>(m.message);
                                   return number >= kInputFirst && number <= kInputLast;
                               }),
                queue.end());
    // Recorded after the purge, so input that arrives on this entry stays in the queue.
    record("drop_input");
}

Rect FakePlatform::client_rect()
{
    record("client_rect");
    return client;
}

void FakePlatform::create_back_buffer()
{
    // Sized from the globals xres and yres, which must be set and not negative by now. Pointers
    // from an earlier obtain() may no longer hold after this.
    pixels.assign(static_cast<std::size_t>(xres) * static_cast<std::size_t>(yres), 0u);
    record("create_back_buffer");
}

void FakePlatform::free_back_buffer()
{
    // Only the log changes; the pixels stay readable for the test.
    record("free_back_buffer");
}

void FakePlatform::post_message(Msg message)
{
    record("post " + hex(static_cast<std::uint32_t>(message)));
    queue.push_back(Message{message, 0, 0});
}

void FakePlatform::post_quit(std::uint32_t code)
{
    // Arrivals tied to this entry are queued ahead of the quit message itself.
    record("quit " + std::to_string(code));
    queue.push_back(Message{Msg::quit, code, 0});
}

// As the system does: a close destroys the window, which delivers destroy.
std::int32_t FakePlatform::default_proc(const Message& message)
{
    record("default " + hex(static_cast<std::uint32_t>(message.message)));
    if (message.message == Msg::close)
        return MainWindowProc(*this, Msg::destroy, 0, 0);
    return 0;
}

bool FakePlatform::peek_message(Message& message)
{
    // Polls leave no log entry, and an empty queue leaves the caller's message unchanged.
    if (queue.empty())
        return false;
    message = queue.front();
    queue.pop_front();
    return true;
}

void FakePlatform::dispatch(const Message& message)
{
    // Recorded before the handler runs, so the log shows the cause ahead of its effects.
    record(dispatched(message.message, message.wParam, message.lParam));
    MainWindowProc(*this, message.message, message.wParam, message.lParam);
}

std::uint32_t FakePlatform::calendar_seconds()
{
    record("time");
    return seconds;
}

// Parking the cursor makes a mouse report, as it does on a real display.
void FakePlatform::set_cursor_pos(std::int32_t x, std::int32_t y)
{
    record("cursor_pos " + std::to_string(x) + "," + std::to_string(y));
    queue.push_back(mouse_at(x, y));
}

void FakePlatform::clear(const Rect& window_rect)
{
    record("clear " + std::to_string(window_rect.right) + "x" + std::to_string(window_rect.bottom));
    std::fill(pixels.begin(), pixels.end(), 0u);
}

void FakePlatform::sleep(std::uint32_t milliseconds)
{
    record("sleep " + std::to_string(milliseconds));
}

void FakePlatform::message_box(const char* text, const char* caption)
{
    record(std::string("box ") + caption + ": " + text);
}

// Runs the scenario in a forked child, so its changes to globals never reach the caller; only the
// 64-bit result returns, through a pipe. It stays 0 if none could be read.
std::uint64_t isolated(const std::function<std::uint64_t()>& scenario)
{
    int channel[2];
    if (pipe(channel) != 0)
        ADD_FAILURE() << "no pipe";
    // Text still buffered here would be copied into the child and printed twice.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const std::uint64_t result = scenario();
        std::fflush(stdout);
        const bool written = write(channel[1], &result, sizeof result) == sizeof result;
        // Failures noted in the child are unknown to the parent, so the exit status carries them.
        // _Exit keeps the child from returning into the test runner.
        std::_Exit(written && !::testing::Test::HasFailure() ? 0 : 1);
    }
    // With this end left open, read() would wait forever if the child died before writing.
    close(channel[1]);
    std::uint64_t result = 0;
    const bool read_back = read(channel[0], &result, sizeof result) == sizeof result;
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(read_back && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the scenario failed in its own process (see above)";
    return result;
}

}  // namespace velk::test
