// velkflame-render --quality: the sequence's images rendered smooth.
#pragma once

#include "options.h"

namespace velk::render {

// Writes options.images images as the quality render draws them; returns the
// exit status (2, with one line on standard error, when the render would need
// more memory than --max-memory allows). Throws WriteError.
int render_quality(const Options& options);

}  // namespace velk::render
