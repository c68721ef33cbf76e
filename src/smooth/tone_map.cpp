// The exposure read from the image's own density, log-density tone mapping and the Gaussian filter.
#include "tone_map.h"

#include <algorithm>
#include <cmath>

#include "tone_math.h"

namespace velk {

namespace {

// Kernel taps out to this many sigmas: the weight there is below 1.2 %.
constexpr double kKernelSigmas = 3.0;

std::uint32_t to_byte(double value)
{
    return static_cast<std::uint32_t>(std::clamp(value * 255 + 0.5, 0.0, 255.0));
}

// The kernel's weighted mean around `centre` of the values at stride apart,
// count of them in all, values pointing at value `origin`: taps that fall
// outside are left out and the rest renormalised, so the edges keep their
// brightness.
void filter_taps(const Kernel& kernel, const float* values, std::int64_t origin, std::int64_t centre,
                 std::int64_t count, std::int64_t stride, float* out)
{
    float sum[kChannels] = {0, 0, 0, 0};
    float total = 0;
    const std::int64_t base = centre * kernel.factor + kernel.first;
    const std::int64_t begin = std::max<std::int64_t>(0, -base);
    const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(kernel.weights.size()), count - base);
    const std::int64_t offset = base - origin; // of the first tap's value
    bool lit = false; // most of a flame's frame is black: no sums there
    for (std::int64_t j = begin; j < end && !lit; j++)
        lit = values[(offset + j) * stride + kChannels - 1] != 0;
    if (!lit) {
        std::fill(out, out + kChannels, 0.0f);
        return;
    }
    for (std::int64_t j = begin; j < end; j++) {
        const float w = kernel.weights[static_cast<std::size_t>(j)];
        const float* value = values + (offset + j) * stride;
        for (int c = 0; c < kChannels; c++)
            sum[c] += w * value[c];
        total += w;
    }
    for (int c = 0; c < kChannels; c++)
        out[c] = sum[c] / total;
}

// Histogram row y as light, kChannels floats a cell; false if all dark.
bool tone_row(const Histogram& histogram, std::int64_t y, const Densities& densities, float* light)
{
    std::fill(light, light + histogram.columns() * kChannels, 0.0f);
    bool lit = false;
    histogram.each_lit(y, [&](std::int64_t x, const Cell& cell) {
        const Light toned = densities.light(cell);
        float* out = light + x * kChannels;
        out[0] = static_cast<float>(toned.red);
        out[1] = static_cast<float>(toned.green);
        out[2] = static_cast<float>(toned.blue);
        out[3] = static_cast<float>(toned.alpha);
        lit = true;
    });
    return lit;
}

// The filtered light of a pixel as its bytes.
std::uint32_t pack(const float* filtered, const ToneParams& params, bool transparent)
{
    return pack(Light{filtered[0], filtered[1], filtered[2], filtered[3]}, params, transparent);
}

// The exposure's aims, chosen on 48 flames of two seeds (bench/exposure_figures):
// the top 1 % of lit pixels at full light or above, and the median lit cell
// at 0.6 of the top cell's log-density, which lifts thin threads without
// flattening the dense cores.
constexpr double kTopShare = 0.01;
constexpr double kMedianLight = 0.6;

// Pixel rows the exposure is read from: about this many, spread evenly.
constexpr std::int64_t kDensityRows = 64;

// The lit cells and pixels the exposure reads: every stride-th row of pixels.
struct Sampled {
    const Histogram& histogram;
    std::int64_t factor; // cells a pixel along each side
    std::int64_t stride;

    Sampled(const Histogram& h, std::int64_t f)
        : histogram(h), factor(f), stride(std::max<std::int64_t>(1, h.rows() / f / kDensityRows))
    {
    }

    // Calls visit(pixel, cell) for every lit cell, pixel numbered in the order read.
    template <typename Visit>
    void each(Visit visit) const
    {
        const std::int64_t columns = histogram.columns() / factor;
        std::int64_t pixel = 0;
        for (std::int64_t py = stride / 2; py < histogram.rows() / factor; py += stride, pixel += columns)
            for (std::int64_t y = py * factor; y < (py + 1) * factor; y++)
                histogram.each_lit(y, [&](std::int64_t x, const Cell& cell) {
                    if (x < columns * factor)
                        visit(pixel + x / factor, cell);
                });
    }
};

// The value of rank `share` of the way up values, which it reorders.
double at_share(std::vector<double>& values, double share)
{
    const auto n = static_cast<std::ptrdiff_t>(share * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + n, values.end());
    return values[static_cast<std::size_t>(n)];
}

double strongest(const Cell& cell)
{
    return std::max({cell.red, cell.green, cell.blue}) / (255.0 * cell.count);
}

// log(1 + k · median) / log(1 + k · top) = kMedianLight, solved for k by
// halving an interval of log k (the ratio grows with k from median / top to
// 1); a ratio already above the aim at the smallest k keeps that k.
double knee(double median, double top)
{
    const auto ratio = [&](double k) { return tone_log(1 + k * median) / tone_log(1 + k * top); };
    double low = tone_log(1e-6 / top);
    double high = tone_log(1e6 / median);
    if (median >= top || ratio(tone_exp(low)) >= kMedianLight)
        return tone_exp(low);
    for (int i = 0; i < 64; i++) {
        const double mid = (low + high) / 2;
        if (ratio(tone_exp(mid)) < kMedianLight)
            low = mid;
        else
            high = mid;
    }
    return tone_exp(high);
}

}  // namespace

ToneParams expose(const Histogram& histogram, std::int64_t factor, double brightness, double gamma,
                  double vibrancy)
{
    const Sampled sampled(histogram, factor);
    std::vector<double> counts;
    counts.reserve(static_cast<std::size_t>(histogram.columns() * factor * kDensityRows));
    sampled.each([&](std::int64_t, const Cell& cell) { counts.push_back(cell.count); });
    if (counts.empty())
        return ToneParams{1, brightness, gamma, vibrancy};
    const double median = at_share(counts, 0.5);
    const double k = knee(median, at_share(counts, 1 - kTopShare));
    const auto pixels = static_cast<std::size_t>(histogram.columns() / factor * kDensityRows * 2);
    std::vector<double> alpha(pixels), colour(pixels);
    const Densities densities(ToneParams{k, 1, gamma, vibrancy}); // log(1 + k · count)
    sampled.each([&](std::int64_t pixel, const Cell& cell) {
        const double a = densities(cell.count);
        alpha[static_cast<std::size_t>(pixel)] += a;
        colour[static_cast<std::size_t>(pixel)] += strongest(cell) * a;
    });
    std::vector<double> values;
    for (std::size_t i = 0; i < pixels; i++)
        if (alpha[i] > 0)
            values.push_back(colour[i] / alpha[i] * tone_pow(alpha[i] / double(factor * factor), 1 / gamma));
    const double brightest = at_share(values, 1 - kTopShare);
    return ToneParams{k, brightness * tone_pow(1 / brightest, gamma), gamma, vibrancy};
}

double log_density(std::uint32_t count, const ToneParams& params)
{
    return params.brightness * tone_log(1 + params.k * count);
}

Densities::Densities(const ToneParams& params) : params_(params)
{
    for (std::uint32_t count = 0; count < kDensities; count++) {
        table_[count] = log_density(count, params);
        scales_[count] = count == 0 ? 0.0 : colour_scale(table_[count], count);
    }
}

Light tone_cell(const Cell& cell, const ToneParams& params)
{
    if (cell.count == 0)
        return Light{0, 0, 0, 0};
    return cell_light(cell, log_density(cell.count, params));
}

Light finish(const Light& light, const ToneParams& params)
{
    if (light.alpha <= 0)
        return Light{0, 0, 0, 0};
    const double inverse_gamma = 1 / params.gamma;
    const double lift = tone_pow(light.alpha, inverse_gamma);
    const double mean[3] = {light.red / light.alpha, light.green / light.alpha, light.blue / light.alpha};
    const double premultiplied[3] = {light.red, light.green, light.blue};
    double channel[3];
    for (int c = 0; c < 3; c++) {
        const double per_channel = params.vibrancy < 1 ? tone_pow(premultiplied[c], inverse_gamma) : 0.0;
        channel[c] = std::min(1.0, params.vibrancy * mean[c] * lift + (1 - params.vibrancy) * per_channel);
    }
    return Light{channel[0], channel[1], channel[2], std::min(1.0, lift)};
}

std::uint32_t pack(const Light& filtered, const ToneParams& params, bool transparent)
{
    const Light light = finish(filtered, params);
    if (!transparent)
        return to_byte(light.red) << 16 | to_byte(light.green) << 8 | to_byte(light.blue);
    const std::uint32_t alpha = to_byte(light.alpha);
    if (alpha == 0)
        return 0;
    const double a = light.alpha;
    return alpha << 24 | to_byte(light.red / a) << 16 | to_byte(light.green / a) << 8 | to_byte(light.blue / a);
}

Kernel gaussian_kernel(std::int64_t factor, double sigma)
{
    // Cell j (from the pixel's first cell) has its centre j + 0.5; the
    // pixel's centre is factor / 2 cells in.
    const double spread = sigma * static_cast<double>(factor);
    const double centre = static_cast<double>(factor) / 2;
    const auto first = static_cast<std::int64_t>(std::floor(centre - kKernelSigmas * spread));
    const auto last = static_cast<std::int64_t>(std::ceil(centre + kKernelSigmas * spread));
    Kernel kernel{factor, first, {}};
    for (std::int64_t j = first; j < last; j++) {
        const double d = static_cast<double>(j) + 0.5 - centre;
        kernel.weights.push_back(static_cast<float>(tone_exp(-d * d / (2 * spread * spread))));
    }
    return kernel;
}

RowSpan filter_rows(const Kernel& kernel, std::int64_t first, std::int64_t last, std::int64_t count)
{
    const auto taps = static_cast<std::int64_t>(kernel.weights.size());
    return RowSpan{std::max<std::int64_t>(0, first * kernel.factor + kernel.first),
                   std::min<std::int64_t>(count, (last - 1) * kernel.factor + kernel.first + taps)};
}

void filter_across(const Histogram& histogram, const ToneParams& params, const Kernel& kernel,
                   std::int64_t columns, std::int64_t first, std::int64_t last, float* intermediate)
{
    const std::int64_t cells = histogram.columns();
    std::vector<float> light(static_cast<std::size_t>(cells * kChannels));
    const Densities densities(params);
    for (std::int64_t y = first; y < last; y++) {
        float* out = intermediate + (y - first) * columns * kChannels;
        if (!tone_row(histogram, y, densities, light.data())) {
            std::fill(out, out + columns * kChannels, 0.0f);
            continue;
        }
        for (std::int64_t x = 0; x < columns; x++)
            filter_taps(kernel, light.data(), 0, x, cells, kChannels, out + x * kChannels);
    }
}

void filter_down(const float* intermediate, std::int64_t intermediate_first, std::int64_t intermediate_rows,
                 const Kernel& kernel, const ToneParams& params, std::int64_t columns, bool transparent,
                 std::int64_t first, std::int64_t last, std::uint32_t* pixels)
{
    const std::int64_t stride = columns * kChannels;
    for (std::int64_t y = first; y < last; y++) {
        for (std::int64_t x = 0; x < columns; x++) {
            float light[kChannels];
            filter_taps(kernel, intermediate + x * kChannels, intermediate_first, y, intermediate_rows, stride,
                        light);
            pixels[y * columns + x] = pack(light, params, transparent);
        }
    }
}

}  // namespace velk
