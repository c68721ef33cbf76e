// The screen saver's logic: main window, image cycle, start-up and message loop.
// It runs on any Platform; nothing here includes a windowing header.
#pragma once

#include <cstdint>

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
std::int32_t MainWindowProc(Platform& hWnd, Msg message, std::uint32_t wParam, std::int32_t lParam);

// The idle step: one pass of the current image, with the start-up work on the
// first call, a clear before each image and a 5 s hold after each. Returns 0.
std::int32_t programdriver(Platform& platform);

// One turn of the message loop: the next waiting message, or one idle step
// when none is waiting. True once the quit message is taken, with its code.
bool ProgramDriverTurn(Platform& platform, std::uint32_t& code);

// The message loop: every waiting message first, one idle step when none is
// left. Returns the quit message's code.
std::uint32_t ProgramDriver(Platform& platform);

// The program: set up, report a failure in a box, or run the loop. Returns the
// exit code, 0 on both paths.
std::int32_t WinMain(Platform& platform);

}  // namespace velk
