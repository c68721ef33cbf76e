// From histogram to pixels: log-density tone mapping, gamma with vibrancy,
// and a Gaussian filter down to the output size.
#pragma once

#include <cstdint>
#include <vector>

#include "histogram.h"

namespace velk {

// How counts and colour sums become light.
struct ToneParams {
    double k;          // density scale: log(1 + k·count), the knee of the curve
    double brightness; // multiplies the log-density
    double gamma;      // the density and colours are raised to 1/gamma
    double vibrancy;   // 1: gamma on the density alone (colours stay saturated); 0: on each channel
};

// The exposure a histogram's own density asks for, read from about 64 rows of
// pixels (factor cells each way): k puts the median lit cell's log-density at
// 0.6 of the top 1 %'s, and brightness (times the one given) brings the top 1 %
// of pixels, their cells' light averaged and raised to 1/gamma, to full light.
ToneParams expose(const Histogram& histogram, std::int64_t factor, double brightness, double gamma,
                  double vibrancy);

// Light, premultiplied on black: red, green, blue and alpha.
struct Light {
    double red;
    double green;
    double blue;
    double alpha;
};

// a = brightness · log(1 + k · count), a cell's alpha.
double log_density(std::uint32_t count, const ToneParams& params);

// Counts below this are worth looking log_density() up for: nearly every cell
// has few hits, and the log is the toning's main cost.
constexpr std::uint32_t kDensities = 1024;

// A lit cell's light for its alpha a: its mean colour (0 to 1) times a, the
// mean's division folded into one scale.
inline double colour_scale(double a, std::uint32_t count)
{
    return a / (255.0 * count);
}

inline Light scaled_light(const Cell& cell, double a, double scale)
{
    return Light{cell.red * scale, cell.green * scale, cell.blue * scale, a};
}

inline Light cell_light(const Cell& cell, double a)
{
    return scaled_light(cell, a, colour_scale(a, cell.count));
}

// log_density() for the given exposure, looked up for counts below kDensities.
class Densities {
public:
    explicit Densities(const ToneParams& params);

    double operator()(std::uint32_t count) const
    {
        return count < kDensities ? table_[count] : log_density(count, params_);
    }

    // cell_light(cell, (*this)(cell.count)) of a lit cell, its scale looked up
    // too: the develop takes it for every lit cell, and a division is slow.
    Light light(const Cell& cell) const
    {
        if (cell.count >= kDensities)
            return cell_light(cell, log_density(cell.count, params_));
        return scaled_light(cell, table_[cell.count], scales_[cell.count]);
    }

private:
    ToneParams params_;
    double table_[kDensities];
    double scales_[kDensities]; // colour_scale(table_[count], count)
};

// The linear light of one cell: a = brightness · log(1 + k · count) as alpha,
// and the cell's mean colour m (0 to 1) times a in each channel. An empty cell
// is black with alpha 0. The filter blends this light, finish() lights it.
Light tone_cell(const Cell& cell, const ToneParams& params);

// A pixel's filtered linear light as shown: with lift = alpha^(1/gamma) and
// the mean colour m = channel / alpha, each channel is vibrancy · m · lift +
// (1 − vibrancy) · channel^(1/gamma), and alpha is lift, each clipped to 1.
// Gamma after the filter lifts a thin thread as much as a dense one.
Light finish(const Light& light, const ToneParams& params);

// A pixel's filtered linear light, finished, as its bytes: 0x00RRGGBB on
// black, or with transparent 0xAARRGGBB (not premultiplied).
std::uint32_t pack(const Light& filtered, const ToneParams& params, bool transparent);

// A Gaussian from cells to pixels, `factor` cells a pixel: pixel X's value is
// the weighted mean of cells X · factor + first + j, weight weights[j].
struct Kernel {
    std::int64_t factor;
    std::int64_t first;
    std::vector<float> weights;
};

// sigma in output pixels; taps out to 3 sigma.
Kernel gaussian_kernel(std::int64_t factor, double sigma);

// Light channels per pixel in the filter's intermediate rows.
constexpr int kChannels = 4;

// Rows first to last − 1 of what a filter pass reads.
struct RowSpan {
    std::int64_t first, last;
};

// The intermediate rows that output rows first to last − 1 draw on, of count.
RowSpan filter_rows(const Kernel& kernel, std::int64_t first, std::int64_t last, std::int64_t count);

// Tones histogram rows first to last − 1 and filters each across, into
// intermediate rows of the output's width (kChannels floats a pixel, row y at
// (y − first) · columns · kChannels).
void filter_across(const Histogram& histogram, const ToneParams& params, const Kernel& kernel,
                   std::int64_t columns, std::int64_t first, std::int64_t last, float* intermediate);

// Filters intermediate rows (of intermediate_rows in all; those held start at
// row intermediate_first and take in filter_rows(kernel, first, last, ...))
// down into output rows first to last − 1 and finishes them: 0x00RRGGBB on
// black, or with transparent 0xAARRGGBB (not premultiplied).
void filter_down(const float* intermediate, std::int64_t intermediate_first, std::int64_t intermediate_rows,
                 const Kernel& kernel, const ToneParams& params, std::int64_t columns, bool transparent,
                 std::int64_t first, std::int64_t last, std::uint32_t* pixels);

}  // namespace velk
