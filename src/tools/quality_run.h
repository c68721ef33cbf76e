// velkflame-render --quality: the sequence's images rendered smooth.
#pragma once

#include <chrono>

#include "options.h"

namespace velk::render {

// Writes options.images images as the quality render draws them, timed from
// started; returns the exit status (2, with one line on standard error, when
// the render would need more memory than --max-memory allows). Throws
// WriteError, or OutOfMemory when the system has less than that.
int render_quality(const Options& options, std::chrono::steady_clock::time_point started);

}  // namespace velk::render
