// Log-density tone mapping and the Gaussian filter.
#include "tone_map.h"

#include <algorithm>
#include <cmath>

namespace velk {

namespace {

// Kernel taps out to this many sigmas: the weight there is below 1.2 %.
constexpr double kKernelSigmas = 3.0;

std::uint32_t to_byte(double value)
{
    return static_cast<std::uint32_t>(std::clamp(value * 255 + 0.5, 0.0, 255.0));
}

// The kernel's weighted mean around `centre` of the values at stride apart,
// count of them in all: taps that fall outside are left out and the rest
// renormalised, so the edges keep their brightness.
void filter_taps(const Kernel& kernel, const float* values, std::int64_t centre, std::int64_t count,
                 std::int64_t stride, float* out)
{
    float sum[kChannels] = {0, 0, 0, 0};
    float total = 0;
    const std::int64_t base = centre * kernel.factor + kernel.first;
    const std::int64_t begin = std::max<std::int64_t>(0, -base);
    const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(kernel.weights.size()), count - base);
    for (std::int64_t j = begin; j < end; j++) {
        const float w = kernel.weights[static_cast<std::size_t>(j)];
        const float* value = values + (base + j) * stride;
        for (int c = 0; c < kChannels; c++)
            sum[c] += w * value[c];
        total += w;
    }
    for (int c = 0; c < kChannels; c++)
        out[c] = sum[c] / total;
}

// One histogram row as light, kChannels floats a cell; false if all dark.
bool tone_row(const Cell* cells, std::int64_t count, const ToneParams& params, float* light)
{
    bool lit = false;
    for (std::int64_t i = 0; i < count; i++) {
        float* out = light + i * kChannels;
        if (cells[i].count == 0) {
            std::fill(out, out + kChannels, 0.0f);
            continue;
        }
        const Light cell = tone_cell(cells[i], params);
        out[0] = static_cast<float>(cell.red);
        out[1] = static_cast<float>(cell.green);
        out[2] = static_cast<float>(cell.blue);
        out[3] = static_cast<float>(cell.alpha);
        lit = true;
    }
    return lit;
}

std::uint32_t pack(const float* light, bool transparent)
{
    if (!transparent)
        return to_byte(light[0]) << 16 | to_byte(light[1]) << 8 | to_byte(light[2]);
    const std::uint32_t alpha = to_byte(light[3]);
    if (alpha == 0)
        return 0;
    const double a = light[3];
    return alpha << 24 | to_byte(light[0] / a) << 16 | to_byte(light[1] / a) << 8 | to_byte(light[2] / a);
}

}  // namespace

Light tone_cell(const Cell& cell, const ToneParams& params)
{
    if (cell.count == 0)
        return Light{0, 0, 0, 0};
    // a may pass 1: dense cells then brighten their colour towards white.
    const double a = params.brightness * std::log(1 + params.k * cell.count);
    const double inverse_gamma = 1 / params.gamma;
    const double lift = std::pow(a, inverse_gamma);
    const double scale = 1 / (255.0 * cell.count);
    const double mean[3] = {cell.red * scale, cell.green * scale, cell.blue * scale};
    double channel[3];
    for (int c = 0; c < 3; c++) {
        const double per_channel = params.vibrancy < 1 ? std::pow(mean[c] * a, inverse_gamma) : 0.0;
        channel[c] = std::min(1.0, params.vibrancy * mean[c] * lift + (1 - params.vibrancy) * per_channel);
    }
    return Light{channel[0], channel[1], channel[2], std::min(1.0, lift)};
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
        kernel.weights.push_back(static_cast<float>(std::exp(-d * d / (2 * spread * spread))));
    }
    return kernel;
}

void filter_across(const Histogram& histogram, const ToneParams& params, const Kernel& kernel,
                   std::int64_t columns, std::int64_t first, std::int64_t last, float* intermediate)
{
    const std::int64_t cells = histogram.columns();
    std::vector<float> light(static_cast<std::size_t>(cells * kChannels));
    for (std::int64_t y = first; y < last; y++) {
        float* out = intermediate + y * columns * kChannels;
        if (!tone_row(histogram.row(y), cells, params, light.data())) {
            std::fill(out, out + columns * kChannels, 0.0f);
            continue;
        }
        for (std::int64_t x = 0; x < columns; x++)
            filter_taps(kernel, light.data(), x, cells, kChannels, out + x * kChannels);
    }
}

void filter_down(const float* intermediate, std::int64_t intermediate_rows, const Kernel& kernel,
                 std::int64_t columns, bool transparent, std::int64_t first, std::int64_t last,
                 std::uint32_t* pixels)
{
    const std::int64_t stride = columns * kChannels;
    for (std::int64_t y = first; y < last; y++) {
        for (std::int64_t x = 0; x < columns; x++) {
            float light[kChannels];
            filter_taps(kernel, intermediate + x * kChannels, y, intermediate_rows, stride, light);
            pixels[y * columns + x] = pack(light, transparent);
        }
    }
}

}  // namespace velk
