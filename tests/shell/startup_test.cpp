// Start-up and the message loop: failures reported in a box, the order of
// messages and idle steps, and the exit code.
#include <gtest/gtest.h>

#include "fake_platform.h"

namespace velk::test {
namespace {

struct StartCase {
    const char* name;
    bool class_registered;
    bool window_created;
    int bits;
    const char* box; // nullptr: starts and runs
};

const StartCase kStartCases[] = {
    {"ClassRefused", false, true, 32, "box Error: Couldn't register main window class."},
    {"NoWindow", true, false, 32, "box Error: Couldn't create main window."},
    {"SixteenBits", true, true, 16, "box Error: Couldn't initialize graphics."},
    {"TwentyThreeBits", true, true, 23, "box Error: Couldn't initialize graphics."},
    {"UnknownFormat", true, true, 0, "box Error: Couldn't initialize graphics."},
    {"TwentyFourBits", true, true, 24, nullptr},
    {"ThirtyTwoBits", true, true, 32, nullptr},
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartTest, FailuresShowTheirTextAndEveryRunExitsWithZero)
{
    const StartCase& c = GetParam();
    isolated([&c] {
        FakePlatform window;
        window.class_registered = c.class_registered;
        window.window_created = c.window_created;
        window.bits = c.bits;
        window.arrive("pass 1", Message{Msg::keydown, 'A', 0});

        EXPECT_EQ(WinMain(window), 0);

        EXPECT_EQ(count(window.log, c.box ? c.box : ""), c.box ? 1 : 0);
        EXPECT_EQ(window.passes, c.box ? 0 : 1);
        EXPECT_EQ(count(window.log, "show_window"), c.box ? 0 : 1);
        if (c.box) {
            EXPECT_EQ(window.log.back(), c.box) << "nothing is attempted after the box";
        }
        return 0;
    });
}

INSTANTIATE_TEST_SUITE_P(StartUp, StartTest, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

// On a display below 24 bits the window was made before the test: the preset
// is loaded, the back buffer made and the cursor hidden when the box comes.
TEST(StartUp, BelowTwentyFourBitsTheWindowIsAlreadyMade)
{
    isolated([] {
        FakePlatform window;
        window.bits = 16;
        WinMain(window);
        EXPECT_LT(find(window.log, "create_back_buffer"), find(window.log, "bits_per_pixel"));
        EXPECT_LT(find(window.log, "cursor hide"), find(window.log, "bits_per_pixel"));
        return 0;
    });
}

// Every waiting message is handled, one at a time, before the next idle step;
// what arrives during a step waits for its end.
TEST(MessageLoop, HandlesEveryWaitingMessageBeforeTheNextIdleStep)
{
    isolated([] {
        FakePlatform window;
        window.arrive("pass 1", Message{Msg::paint, 0, 0});
        window.arrive("pass 1", Message{Msg::keydown, 0x0D, 0});
        window.arrive("pass 1", mouse_at(12, 12));
        window.arrive("pass 2", Message{Msg::keydown, 'A', 0});

        EXPECT_EQ(WinMain(window), 0);

        const std::vector<std::string> expected{
            "pass 1", "release",
            dispatched(Msg::paint), "paint",
            dispatched(Msg::keydown, 0x0D),
            dispatched(Msg::mousemove, 0, 12 | 12 << 16),
            "pass 2", "release",
            dispatched(Msg::keydown, 'A'), "post 0x2",
            dispatched(Msg::destroy), "cursor show", "free_back_buffer", "quit 0"};
        const auto from = static_cast<std::ptrdiff_t>(find(window.log, "pass 1"));
        EXPECT_EQ(std::vector<std::string>(window.log.begin() + from, window.log.end()), expected);
        return 0;
    });
}

// Input queued before the window is shown, and during the first idle step
// before its pass, is dropped; input in between is handled.
TEST(MessageLoop, InputBeforeTheFirstPassIsDroppedOnlyWhereStartUpDropsIt)
{
    const auto passes_run = [](const char* arrives_after) {
        return isolated([arrives_after] {
            FakePlatform window;
            window.arrive(arrives_after, Message{Msg::keydown, 'A', 0});
            window.arrive("pass 3", Message{Msg::keydown, 'A', 0});
            EXPECT_EQ(WinMain(window), 0);
            return static_cast<std::uint64_t>(window.passes);
        });
    };
    EXPECT_EQ(passes_run("show_window"), 3u) << "queued before the window is shown";
    EXPECT_EQ(passes_run("drop_input"), 0u) << "queued between the two drops";
    EXPECT_EQ(passes_run("time"), 3u) << "queued in the first idle step before its pass";
}

}  // namespace
}  // namespace velk::test
