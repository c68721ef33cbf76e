// A quick look at a growing image: each pixel the plain mean of its cells'
// light, without the Gaussian, finished as the filtered image is. It reads
// each cell once and takes no log for a cell of few hits, so a growing image
// can be shown many times a second; only the finished image is filtered.
#pragma once

#include <cstdint>

#include "histogram.h"
#include "tone_map.h"

namespace velk {

// Output rows first to last − 1 of the histogram's preview, columns / factor
// pixels a row, each the mean of the light of its factor × factor cells,
// packed as filter_down() packs: 0x00RRGGBB on black, or 0xAARRGGBB.
void preview_rows(const Histogram& histogram, const ToneParams& params, std::int64_t factor, bool transparent,
                  std::int64_t first, std::int64_t last, std::uint32_t* pixels);

}  // namespace velk
