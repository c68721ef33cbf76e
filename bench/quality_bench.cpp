// The --quality render's speed: samples per second on one core against the
// plain pass's iterations per second on the same flame, the speed-up from 1
// to 2 threads, and the share of each stage (sampling, tone mapping,
// filtering, PNG) in a whole image at 1920x1080 and 3840x2160.
//   quality_bench [SEED IMAGE [QUALITY]]    (default: 13 2 100, a gallery flame;
//                                            QUALITY 0: the comparison alone)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "VelkFlameSS.h"
#include "median.h"
#include "pngfile.h"
#include "quality_render.h"
#include "sequence.h"

namespace {

using velk::bench::median;
using velk::render::AccumulationSettings;
using velk::render::QualityRenderer;

double seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

AccumulationSettings with(std::int32_t samples, std::int32_t threads)
{
    AccumulationSettings quality;
    quality.samples_per_pixel = samples;
    quality.threads = threads;
    return quality;
}

// ns per plain iteration: the image's passes after the first again on the
// flame the engine holds.
double plain_ns()
{
    return seconds([] {
               for (std::uint32_t pass = 1; pass < velk::kPassesPerImage; pass++)
                   velk::flame(pass);
           }) * 1e9 / ((velk::kPassesPerImage - 1.0) * velk::p.iter);
}

// ns per counted sample of one accumulation at 1920x1080.
double quality_ns(QualityRenderer& renderer, const velk::FlameSnapshot& flame, std::uint32_t seed,
                  std::uint32_t image, std::int32_t samples)
{
    return seconds([&] { renderer.accumulate(flame, seed, image); }) * 1e9 / (double(samples) * 1920 * 1080);
}

// ns per counted sample of the chaos game alone, its hits written out but
// never added to a histogram.
double sampling_ns(const velk::FlameSnapshot& flame, std::uint32_t seed, std::uint32_t image, std::int32_t samples)
{
    std::vector<velk::HitRecord> hits(velk::render::kChunkSamples);
    const std::uint64_t total = std::uint64_t(samples) * 1920 * 1080;
    const velk::WalkPlan plan = velk::plan_walk(flame, velk::Grid{1920 * 3, 1080 * 3});
    return seconds([&] {
               for (std::uint64_t chunk = 0; chunk * velk::render::kChunkSamples < total; chunk++) {
                   const std::uint64_t done = chunk * velk::render::kChunkSamples;
                   velk::sample_chunk(plan, velk::ChunkId{seed, image, chunk},
                                      std::min(velk::render::kChunkSamples, total - done), hits.data());
               }
           }) * 1e9 / double(total);
}

void compare_with_plain(const velk::FlameSnapshot& flame, std::uint32_t seed, std::uint32_t image)
{
    constexpr std::int32_t kSamples = 10;
    QualityRenderer one(1920, 1080, with(kSamples, 1));
    QualityRenderer two(1920, 1080, with(kSamples, 2));
    std::vector<double> plain, sampling, single, dual;
    for (int round = 0; round < 5; round++) { // alternated, medians taken
        plain.push_back(plain_ns());
        sampling.push_back(sampling_ns(flame, seed, image, kSamples));
        single.push_back(quality_ns(one, flame, seed, image, kSamples));
        dual.push_back(quality_ns(two, flame, seed, image, kSamples));
    }
    std::printf("1920x1080, --quality %d, medians of 5 alternated runs:\n", kSamples);
    std::printf("  plain pass          %6.1f ns/iteration  (%5.1f M/s)\n", median(plain), 1e3 / median(plain));
    std::printf("  quality sampling    %6.1f ns/sample     (%5.1f M/s)  %.2fx (no histogram)\n", median(sampling),
                1e3 / median(sampling), median(sampling) / median(plain));
    std::printf("  quality, 1 thread   %6.1f ns/sample     (%5.1f M/s)  %.2fx the plain iteration\n",
                median(single), 1e3 / median(single), median(single) / median(plain));
    std::printf("  quality, 2 threads  %6.1f ns/sample     (%5.1f M/s)  speed-up %.2fx\n", median(dual),
                1e3 / median(dual), median(single) / median(dual));
}

void stage_shares(const velk::FlameSnapshot& flame, std::uint32_t seed, std::uint32_t image, std::int32_t width,
                  std::int32_t height, std::int32_t samples)
{
    QualityRenderer renderer(width, height, with(samples, 0));
    const double sample = seconds([&] { renderer.accumulate(flame, seed, image); });
    double tone = seconds([&] {
        const velk::Histogram& histogram = renderer.histogram();
        double sink = 0;
        for (std::int64_t y = 0; y < histogram.rows(); y++)
            histogram.each_lit(y, [&](std::int64_t, const velk::Cell& cell) {
                sink += velk::tone_cell(cell, renderer.tone()).alpha;
            });
        if (sink < 0)
            std::puts("");
    });
    const double filter = seconds([&] { renderer.filter(); });
    const std::vector<std::uint32_t> pixels = renderer.render(flame, seed, image);
    velk::render::PngWriter writer(width);
    const double png = seconds([&] { writer.write("/tmp/quality_bench.png", pixels.data(), height); });
    std::remove("/tmp/quality_bench.png");
    // Tone mapping runs inside the across pass, on all threads; the tone
    // figure is its single-thread cost, so it is scaled to the threads used.
    tone /= velk::render::resolve_threads(0);
    const double total = sample + filter + png;
    std::printf("%dx%d, --quality %d, all cores: %.2f s: sampling %.1f %%, tone mapping %.1f %%, "
                "filtering %.1f %%, PNG %.1f %%\n",
                width, height, samples, total, 100 * sample / total, 100 * tone / total,
                100 * (filter - tone) / total, 100 * png / total);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::uint32_t seed = argc > 2 ? static_cast<std::uint32_t>(std::atol(argv[1])) : 13;
    const std::uint32_t image = argc > 2 ? static_cast<std::uint32_t>(std::atol(argv[2])) : 2;
    const std::int32_t samples = argc > 3 ? std::atoi(argv[3]) : 100;
    velk::FlameSequence sequence(1920, 1080, seed);
    for (std::uint32_t i = 0; i <= image; i++)
        sequence.next();
    const velk::FlameSnapshot flame = velk::snapshot_flame();
    std::printf("seed %u, image %u (palette %d, %d slots)\n", seed, image, flame.paletteindex, velk::p.active);
    compare_with_plain(flame, seed, image);
    if (samples == 0) // the comparison alone
        return 0;
    stage_shares(flame, seed, image, 1920, 1080, samples);
    stage_shares(flame, seed, image, 3840, 2160, samples);
}
