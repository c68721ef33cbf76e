// SDL's events as the main window's messages: which keys are ordinary key
// presses, which buttons count, how positions are packed, and the window's
// own events.
#include <gtest/gtest.h>

#include "events.h"

namespace velk {
namespace {

// Checks translate, which turns an SDL event into a window message or reports that there is none
// to deliver. Small builders make the SDL events for a table, and one parameterised test
// translates each entry and compares message, wParam and lParam with the expected ones. SDL_Event
// is a union, so a builder must set the type that matches the member it fills.
SDL_Event key(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE, Uint32 type = SDL_KEYDOWN)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event button(Uint8 which, int x, int y, Uint32 type = SDL_MOUSEBUTTONDOWN)
{
    SDL_Event event{};
    event.type = type;
    event.button.button = which;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event motion(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event window(SDL_WindowEventID id, int data1 = 0, int data2 = 0)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = id;
    // For a move these are x and y, for a size change width and height.
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}

SDL_Event plain(Uint32 type)
{
    SDL_Event event{};
    event.type = type;
    return event;
}

constexpr std::uint32_t kAnyOtherKey = 0xFFFFFFFF; // some wParam other than Enter's
constexpr Msg kNone = static_cast<Msg>(0);         // not delivered

// A message of kNone means that translate must return false; wParam and lParam are then not
// compared. kAnyOtherKey in wParam is a marker, not a value to match.
struct EventCase {
    const char* name;
    SDL_Event event;
    Msg message;
    std::uint32_t wParam;
    std::int32_t lParam;
};

// Alt itself, F10 and a key pressed with Alt held become system keys, as on Windows; Control and
// Shift don't have that effect. In lParam (16, 10) becomes 0x000A0010. A negative x must be cut to
// 16 bits, or its sign bits would overwrite y: (-1, 10) becomes 0x000AFFFF. SDL follows
// SIZE_CHANGED with RESIZED when the window system or user resizes the window, so delivering both
// would repeat the message.
const EventCase kEventCases[] = {
    {"Return", key(SDLK_RETURN, SDL_SCANCODE_RETURN), Msg::keydown, kVkReturn, 0},
    {"KeypadEnter", key(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER), Msg::keydown, kVkReturn, 0},
    {"LetterA", key(SDLK_a, SDL_SCANCODE_A), Msg::keydown, kAnyOtherKey, 0},
    {"LetterJ", key(SDLK_j, SDL_SCANCODE_J), Msg::keydown, kAnyOtherKey, 0},
    {"Escape", key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), Msg::keydown, kAnyOtherKey, 0},
    {"ShiftAlone", key(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), Msg::keydown, kAnyOtherKey, 0},
    {"ControlA", key(SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL), Msg::keydown, kAnyOtherKey, 0},
    {"F1", key(SDLK_F1, SDL_SCANCODE_F1), Msg::keydown, kAnyOtherKey, 0},
    {"LeftAlt", key(SDLK_LALT, SDL_SCANCODE_LALT), kSysKeyDown, kAnyOtherKey, 0},
    {"RightAlt", key(SDLK_RALT, SDL_SCANCODE_RALT), kSysKeyDown, kAnyOtherKey, 0},
    {"F10", key(SDLK_F10, SDL_SCANCODE_F10), kSysKeyDown, kAnyOtherKey, 0},
    {"AltA", key(SDLK_a, SDL_SCANCODE_A, KMOD_LALT), kSysKeyDown, kAnyOtherKey, 0},
    {"RightAltA", key(SDLK_a, SDL_SCANCODE_A, KMOD_RALT), kSysKeyDown, kAnyOtherKey, 0},
    {"AltReturn", key(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT), kSysKeyDown, kVkReturn, 0},
    {"KeyUp", key(SDLK_a, SDL_SCANCODE_A, KMOD_NONE, SDL_KEYUP), kNone, 0, 0},
    {"TextInput", plain(SDL_TEXTINPUT), kNone, 0, 0},
    {"LeftButton", button(SDL_BUTTON_LEFT, 16, 10), Msg::lbuttondown, 0, 16 | 10 << 16},
    {"RightButton", button(SDL_BUTTON_RIGHT, 3, 4), Msg::rbuttondown, 0, 3 | 4 << 16},
    {"MiddleButton", button(SDL_BUTTON_MIDDLE, 0, 0), Msg::mbuttondown, 0, 0},
    {"SideButton", button(SDL_BUTTON_X1, 0, 0), kNone, 0, 0},
    {"ButtonUp", button(SDL_BUTTON_LEFT, 0, 0, SDL_MOUSEBUTTONUP), kNone, 0, 0},
    {"Wheel", plain(SDL_MOUSEWHEEL), kNone, 0, 0},
    {"Motion", motion(15, 15), Msg::mousemove, 0, 15 | 15 << 16},
    {"MotionFar", motion(3839, 2159), Msg::mousemove, 0, 3839 | 2159 << 16},
    {"MotionLeftOfWindow", motion(-1, 10), Msg::mousemove, 0, 0xFFFF | 10 << 16},
    {"Exposed", window(SDL_WINDOWEVENT_EXPOSED), Msg::paint, 0, 0},
    {"Moved", window(SDL_WINDOWEVENT_MOVED, 5, 7), Msg::move, 0, 5 | 7 << 16},
    {"SizeChanged", window(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600), Msg::size, 0, 800 | 600 << 16},
    {"ResizedAlsoComesAsSizeChanged", window(SDL_WINDOWEVENT_RESIZED, 800, 600), kNone, 0, 0},
    {"FocusGained", window(SDL_WINDOWEVENT_FOCUS_GAINED), kNone, 0, 0},
    {"WindowClose", window(SDL_WINDOWEVENT_CLOSE), Msg::close, 0, 0},
    {"Quit", plain(SDL_QUIT), Msg::close, 0, 0},
};

// Must stay in EventCase's namespace, where googletest looks it up to name the case in a failure.
void PrintTo(const EventCase& c, std::ostream* os)
{
    *os << c.name;
}

class EventTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventTest, BecomesTheMessageTheWindowExpects)
{
    const EventCase& c = GetParam();
    Message message{kNone, 0, 0};
    const bool delivered = translate(c.event, message);

    // A mismatch ends the test here, since the fields of a message that was not delivered say
    // nothing.
    ASSERT_EQ(delivered, c.message != kNone);
    if (!delivered)
        return;
    EXPECT_EQ(message.message, c.message);
    // The exact code of other keys is left open. It need only differ from Enter's, because the
    // main window ignores Enter and would miss the key press.
    if (c.wParam == kAnyOtherKey)
        EXPECT_NE(message.wParam, kVkReturn);
    else
        EXPECT_EQ(message.wParam, c.wParam);
    EXPECT_EQ(message.lParam, c.lParam);
}

INSTANTIATE_TEST_SUITE_P(SdlEvents, EventTest, ::testing::ValuesIn(kEventCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velk
