// Why start-up failed, in one line on standard error before the saver's own
// text (which names only what failed): the same for the saver in its own
// window and in a host's.
#pragma once

#include <string>

namespace velk::failure_cause {

// Why no display could be had: DISPLAY unset or empty, or naming a display
// that cannot be opened.
std::string no_display();

// Remembers why start-up failed, in place of any reason remembered before.
void note(const std::string& why);

// Writes the reason remembered, if any, as "velkflame: why", and forgets it.
void report();

}  // namespace velk::failure_cause
