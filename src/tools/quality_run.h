// velkflame-render --quality: the sequence's images rendered smooth.
#pragma once

#include <chrono>

#include "options.h"

namespace velk::render {

// The bytes a --quality run of options needs at its peak: the renderer's
// (see quality_memory()) and, when it writes more than one image, the copy of
// an image the writer compresses while the next accumulates. --threads 0
// counts one thread per core.
std::uint64_t quality_run_bytes(const Options& options);

// Writes options.images images as the quality render draws them, timed from
// started; returns the exit status (2, with one line on standard error, when
// the render would need more memory than --max-memory allows). Throws
// WriteError, or OutOfMemory when the system has less than that.
int render_quality(const Options& options, std::chrono::steady_clock::time_point started);

}  // namespace velk::render
