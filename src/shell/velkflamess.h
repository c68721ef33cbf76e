// The screen saver's logic: main window, image cycle, start-up and message loop.
// It runs on any Platform; nothing here includes a windowing header.
// The Win32-era names (this file's beside the engine's VelkFlameSS.h,
// programdriver, ProgramDriverTurn, ProgramDriver, MainWindowProc, WinMain)
// are kept on purpose: they are the names of the program's documented
// structure, even where two differ by case alone.
#pragma once

#include <cstdint>
#include <functional>

#include "platform.h"

namespace velk {

extern Rect ClientRes;                   // the window's client rectangle, kept current
extern const char* const errormessage[3]; // start-up failure texts, by error code − 1

// Registers the main window's class. 0 on success, 1 if refused.
std::int32_t InitWindowClass(Platform& platform);

// Creates the full-screen main window, tests the colour depth, shows the window
// and drops queued input. 0 on success, 2 if no window, 3 below 24 bits per pixel.
std::int32_t CreateMainWindow(Platform& platform);

// The main window's procedure: 0 for every message it handles, the default
// processing's result for the others.
std::int32_t MainWindowProc(Platform& platform, Msg message, std::uint32_t wParam, std::int32_t lParam);

// The image cycle's settings: the hold after each image, and the sequence's
// seed, the calendar time unless fixed.
struct CycleSettings {
    std::uint32_t hold_milliseconds = 5000;
    bool fixed_seed = false;
    std::uint32_t seed = 0;
};
extern CycleSettings cycle_settings;

// Where the image cycle parks the cursor, in the main window: the point the
// main window measures mouse motion from.
constexpr std::int32_t kParkX = 10;
constexpr std::int32_t kParkY = 10;

// The image cycle's start-up, on its first call: seeds the sequence, parks
// the cursor and drops queued input. Returns the seed.
std::uint32_t start_sequence(Platform& platform);

// The idle step: one pass of the current image, with the start-up work on the
// first call, a clear before each image and a 5 s hold after each. Returns 0.
std::int32_t programdriver(Platform& platform);

// What the message loop runs when no message waits.
using IdleStep = std::function<std::int32_t(Platform&)>;

// One turn of the message loop: the next waiting message, or one idle step
// when none is waiting. True once the quit message is taken, with its code.
bool ProgramDriverTurn(Platform& platform, std::uint32_t& code, const IdleStep& idle = programdriver);

// The message loop: every waiting message first, one idle step (programdriver
// unless given) when none is left. Returns the quit message's code.
std::uint32_t ProgramDriver(Platform& platform, const IdleStep& idle = programdriver);

// The program: set up, report a failure in a box, or run the loop with the
// idle step. Returns the exit code, 0 on both paths.
std::int32_t WinMain(Platform& platform, const IdleStep& idle = programdriver);

}  // namespace velk
