// The main window: its set-up, the input that ends the program, the end-of-run
// handling, and move and resize.
#include <gtest/gtest.h>

#include "fake_platform.h"

namespace velk::test {
namespace {

// Drives the main window's procedure against a fake platform and compares the calls it makes with
// the expected log. The parameterised cases each send one input message to a freshly created
// window; the other tests cover creation, destruction, move, size and paint. The last two run
// WinMain with messages scripted to arrive after a given pass, so that a close travels through the
// queue to the end of the run. Creation and the WinMain runs go through isolated, so global state
// left by other tests can't affect them.
struct InputCase {
    const char* name;
    Message input;
    const char* asked; // what the window asks of the system: nothing, a close
                       // request (destroy posted to itself), or default processing
};

constexpr Msg kSysKeyDown = static_cast<Msg>(0x0104);
constexpr char kNothing[] = "";
constexpr char kClose[] = "post 0x2";

// Positions hold x in the low 16 bits and y in the high 16. The cursor is parked at (10, 10) and 5
// pixels either way are tolerated on each axis: 15 - 10 = 5 is ignored, 16 - 10 = 6 closes, and
// one axis is enough. 0x10D requires the whole wParam to be compared, not just its low byte 0x0D.
const InputCase kInputCases[] = {
    {"Enter", {Msg::keydown, 0x0D, 0}, kNothing},
    {"LetterA", {Msg::keydown, 'A', 0}, kClose},
    {"Escape", {Msg::keydown, 0x1B, 0}, kClose},
    {"KeyWhoseLowByteIsEnter", {Msg::keydown, 0x10D, 0}, kClose},
    {"SystemKey", {kSysKeyDown, 0x79, 0}, "default 0x104"},
    {"LeftButton", {Msg::lbuttondown, 0, 10 | 10 << 16}, kClose},
    {"RightButton", {Msg::rbuttondown, 0, 10 | 10 << 16}, kClose},
    {"MiddleButton", {Msg::mbuttondown, 0, 10 | 10 << 16}, kClose},
    {"LeftButtonUp", {static_cast<Msg>(0x0202), 0, 0}, "default 0x202"},
    {"LeftDoubleClick", {static_cast<Msg>(0x0203), 0, 0}, "default 0x203"},
    {"Wheel", {static_cast<Msg>(0x020A), 0, 0}, "default 0x20A"},
    {"MouseAtPark", mouse_at(10, 10), kNothing},
    {"MouseAt15x15", mouse_at(15, 15), kNothing},
    {"MouseAt5x5", mouse_at(5, 5), kNothing},
    {"MouseAt16x10", mouse_at(16, 10), kClose},
    {"MouseAt10x4", mouse_at(10, 4), kClose},
    {"MouseAt4x10", mouse_at(4, 10), kClose},
    {"MouseAt10x16", mouse_at(10, 16), kClose},
    {"MouseAtFarCorner", mouse_at(0xFFFF, 0xFFFF), kClose},
};

// googletest finds this by argument-dependent lookup, so it must stay in InputCase's namespace;
// without it a failure would print the struct's raw bytes.
void PrintTo(const InputCase& c, std::ostream* os)
{
    *os << c.name;
}

class InputTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputTest, EndsTheProgramOnlyForQualifyingInput)
{
    const InputCase& c = GetParam();
    FakePlatform window;
    MainWindowProc(window, Msg::create, 0, 0);
    window.log.clear();

    EXPECT_EQ(MainWindowProc(window, c.input.message, c.input.wParam, c.input.lParam), 0);

    // A case that asks for nothing must give an empty log, not a log with one blank entry.
    // Comparing whole logs also catches any extra call.
    const std::vector<std::string> expected = *c.asked ? std::vector<std::string>{c.asked} : std::vector<std::string>{};
    EXPECT_EQ(window.log, expected);
}

// googletest wants these names unique and made of letters, digits and underscores, which binds the
// name column of the table.
INSTANTIATE_TEST_SUITE_P(MainWindow, InputTest, ::testing::ValuesIn(kInputCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MainWindow, CreationLoadsThePresetMakesTheBackBufferAndHidesTheCursor)
{
    isolated([] {
        FakePlatform window;
        window.client = Rect{0, 0, 64, 48};
        EXPECT_EQ(CreateMainWindow(window), 0);

        // The client rectangle is read before the back buffer is made, and the window is shown
        // only once that buffer exists.
        const std::vector<std::string> expected{
            "screen_size", "create_window 64x48", "client_rect", "create_back_buffer",
            "cursor hide", "bits_per_pixel", "show_window", "drop_input"};
        EXPECT_EQ(window.log, expected);
        EXPECT_EQ(xres, 64);
        EXPECT_EQ(yres, 48);
        EXPECT_EQ(g_hWnd, &window);
        EXPECT_EQ(ClientRes.right, 64);
        EXPECT_EQ(ClientRes.bottom, 48);
        EXPECT_EQ(p.active, 2) << "the preset is loaded";
        EXPECT_EQ(p.iter, 100000);
        return 0;
    });
}

TEST(MainWindow, DestroyShowsTheCursorFreesTheBackBufferAndQuitsWithZero)
{
    FakePlatform window;
    MainWindowProc(window, Msg::create, 0, 0);
    window.log.clear();

    EXPECT_EQ(MainWindowProc(window, Msg::destroy, 0, 0), 0);

    const std::vector<std::string> expected{"cursor show", "free_back_buffer", "quit 0"};
    EXPECT_EQ(window.log, expected);
}

TEST(MainWindow, MoveAndResizeRefreshTheClientRectangleAndRepaintEverything)
{
    for (Msg change : {Msg::move, Msg::size}) {
        FakePlatform window;
        MainWindowProc(window, Msg::create, 0, 0);
        // Changed after creation, so ClientRes still holds the old rectangle when the message
        // arrives; a handler that didn't refresh it would leave 64 and 48.
        window.client = Rect{0, 0, 800, 600};
        window.log.clear();

        EXPECT_EQ(MainWindowProc(window, change, 0, 800 | 600 << 16), 0);

        EXPECT_EQ(count(window.log, "invalidate"), 1);
        EXPECT_EQ(ClientRes.right, 800);
        EXPECT_EQ(ClientRes.bottom, 600);
    }
}

TEST(MainWindow, PaintCopiesTheBackBuffer)
{
    FakePlatform window;
    EXPECT_EQ(MainWindowProc(window, Msg::paint, 0, 0), 0);
    EXPECT_EQ(window.log, std::vector<std::string>{"paint"});
}

// A key press followed by a mouse movement queues two close requests; only the
// first frees the back buffer and shows the cursor, both repeat the quit.
TEST(MainWindow, ASecondQueuedCloseOnlyRepeatsTheQuit)
{
    isolated([] {
        FakePlatform window;
        // Both messages are queued before a second pass can start. The mouse is 90 pixels from the
        // parking place, so each of the two asks for a close.
        window.arrive("pass 1", Message{Msg::keydown, 'A', 0});
        window.arrive("pass 1", mouse_at(100, 100));
        EXPECT_EQ(WinMain(window), 0);

        EXPECT_EQ(count(window.log, "post 0x2"), 2);
        EXPECT_EQ(count(window.log, "free_back_buffer"), 1);
        EXPECT_EQ(count(window.log, "cursor show"), 1);
        EXPECT_EQ(window.passes, 1);
        return 0;
    });
}

// The system's close (window manager, SIGTERM) goes to the default processing,
// which delivers destroy: the same end of run.
TEST(MainWindow, TheSystemsCloseEndsTheRunWithZero)
{
    isolated([] {
        FakePlatform window;
        window.arrive("pass 2", Message{Msg::close, 0, 0});
        EXPECT_EQ(WinMain(window), 0);

        EXPECT_EQ(count(window.log, "default 0x10"), 1);
        EXPECT_EQ(count(window.log, "free_back_buffer"), 1);
        // A close that arrives after pass 2 must be handled before a third pass is drawn.
        EXPECT_EQ(window.passes, 2);
        return 0;
    });
}

}  // namespace
}  // namespace velk::test
