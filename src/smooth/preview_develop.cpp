// The preview: a box of cells a pixel, summed a row of cells at a time.
#include "preview_develop.h"

#include <algorithm>
#include <vector>

namespace velk {

namespace {

// Adds the light of histogram row y to the pixels its cells fall in,
// kChannels doubles a pixel, cell x to light[offsets[x]] on (cells past the
// last whole pixel have none); false if the row is dark.
bool add_row(const Histogram& histogram, std::int64_t y, const std::vector<std::int64_t>& offsets,
             const Densities& densities, double* light)
{
    bool lit = false;
    histogram.each_lit(y, [&](std::int64_t x, const Cell& cell) {
        const std::int64_t offset = offsets[static_cast<std::size_t>(x)];
        if (offset < 0)
            return;
        const Light toned = densities.light(cell);
        double* pixel = light + offset;
        pixel[0] += toned.red;
        pixel[1] += toned.green;
        pixel[2] += toned.blue;
        pixel[3] += toned.alpha;
        lit = true;
    });
    return lit;
}

// One output row from its summed light: each pixel's mean over its cells.
void pack_row(const double* light, std::int64_t columns, double cells, const ToneParams& params,
              bool transparent, std::uint32_t* out)
{
    for (std::int64_t x = 0; x < columns; x++) {
        const double* sum = light + x * kChannels;
        out[x] = sum[3] > 0 ? pack(Light{sum[0] / cells, sum[1] / cells, sum[2] / cells, sum[3] / cells}, params,
                                   transparent)
                            : 0;
    }
}

}  // namespace

void preview_rows(const Histogram& histogram, const ToneParams& params, std::int64_t factor, bool transparent,
                  std::int64_t first, std::int64_t last, std::uint32_t* pixels)
{
    const std::int64_t columns = histogram.columns() / factor;
    const std::int64_t cells = columns * factor;
    const Densities densities(params);
    std::vector<std::int64_t> offsets(static_cast<std::size_t>(histogram.columns()), -1); // by lookup, not division
    for (std::int64_t x = 0; x < cells; x++)
        offsets[static_cast<std::size_t>(x)] = x / factor * kChannels;
    std::vector<double> light(static_cast<std::size_t>(columns * kChannels));
    for (std::int64_t y = first; y < last; y++) {
        std::uint32_t* out = pixels + y * columns;
        std::fill(light.begin(), light.end(), 0.0);
        bool lit = false;
        for (std::int64_t j = 0; j < factor; j++)
            lit |= add_row(histogram, y * factor + j, offsets, densities, light.data());
        if (lit)
            pack_row(light.data(), columns, double(factor * factor), params, transparent, out);
        else
            std::fill(out, out + columns, 0u);
    }
}

}  // namespace velk
