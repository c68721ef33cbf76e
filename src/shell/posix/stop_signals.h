// The signals that end the program: each one asks for a normal end, which the
// platform turns into a close request at the next turn of the message loop,
// and cuts short a hold in progress.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace velk::stop_signals {

// Catches these signals from now on (SIGTERM, SIGINT, ...). Whatever the
// program is waiting for, the process ends with exit code 0 within about half
// a second of one, if the normal end has not come by then.
void install(std::initializer_list<int> signals);

// Whether one of the signals has arrived.
bool requested();

// From now on (and at once, if one came already) a signal ends the process
// with exit code 0: for a modal box, which nothing else would end.
void exit_at_once();

// Waits up to milliseconds; returns early, true, when a signal arrives or when
// fd (if not −1) has something to read.
bool wait(std::uint32_t milliseconds, int fd = -1);

}  // namespace velk::stop_signals
