// The --quality exposure over many flames: renders images 1 to 24 of seeds 11
// and 7 at 480x270, --quality 50, and prints the median of the images' median
// lit pixel, the median of their 99th percentiles, and the largest share of
// lit pixels at 255 in a channel. A pixel's value is its largest channel; lit
// means above 8. Arguments: [images per seed] [seed...].
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "quality_render.h"
#include "sequence.h"

namespace {

constexpr std::int32_t kWidth = 480;
constexpr std::int32_t kHeight = 270;
constexpr std::uint32_t kLitAbove = 8;

struct Figures {
    std::uint32_t median;
    std::uint32_t p99;
    double saturated; // share of lit pixels with a channel at 255
};

std::uint32_t value(std::uint32_t pixel)
{
    return std::max({pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF});
}

bool saturated(std::uint32_t pixel)
{
    return (pixel >> 16 & 0xFF) == 255 || (pixel >> 8 & 0xFF) == 255 || (pixel & 0xFF) == 255;
}

template <typename T>
T at_share(std::vector<T> values, double share)
{
    const auto n = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n), values.end());
    return values[n];
}

Figures measure(const std::vector<std::uint32_t>& pixels)
{
    std::vector<std::uint32_t> lit;
    std::size_t full = 0;
    for (std::uint32_t pixel : pixels) {
        if (value(pixel) <= kLitAbove)
            continue;
        lit.push_back(value(pixel));
        full += saturated(pixel);
    }
    if (lit.empty())
        return Figures{0, 0, 0};
    return Figures{at_share(lit, 0.5), at_share(lit, 0.99), double(full) / double(lit.size())};
}

}  // namespace

int main(int argc, char** argv)
{
    const int images = argc > 1 ? std::atoi(argv[1]) : 24;
    std::vector<std::uint32_t> seeds;
    for (int i = 2; i < argc; i++)
        seeds.push_back(static_cast<std::uint32_t>(std::strtoul(argv[i], nullptr, 10)));
    if (seeds.empty())
        seeds = {11, 7};
    velk::render::AccumulationSettings quality;
    quality.samples_per_pixel = 50;
    velk::render::QualityRenderer renderer(kWidth, kHeight, quality);
    std::vector<std::uint32_t> medians, p99s;
    std::vector<double> saturation;
    for (std::uint32_t seed : seeds) {
        velk::FlameSequence sequence(kWidth, kHeight, seed); // the engine as a fresh process leaves it
        velk::firstimage = 1;
        velk::paletteindex = 0;
        for (int i = 0; i <= images; i++) {
            sequence.next();
            if (i == 0)
                continue;
            const Figures f = measure(renderer.render(velk::snapshot_flame(), seed, static_cast<std::uint32_t>(i)));
            std::printf("seed %u image %2d: median %3u, 99th %3u, at 255 %5.2f %%\n", seed, i, f.median, f.p99,
                        100 * f.saturated);
            medians.push_back(f.median);
            p99s.push_back(f.p99);
            saturation.push_back(f.saturated);
        }
    }
    std::printf("%zu images at %dx%d, --quality 50: median of medians %u, median of 99th percentiles %u, "
                "most at 255 %.2f %% of lit pixels\n",
                medians.size(), kWidth, kHeight, at_share(medians, 0.5), at_share(p99s, 0.5),
                100 * *std::max_element(saturation.begin(), saturation.end()));
}
