// The accumulation alone, on one core (thread CPU time): ns per counted
// sample over images 1 to 4 of seeds 7 and 13, split into the walk (the same
// chunks sampled with no histogram) and the rest (sorting, binning, adding).
// Warm: the renderer's second image on the same memory; cold (COLD=1 in the
// environment): a fresh renderer for every image, its pages new from the system.
//   accumulate_bench [QUALITY [WIDTH HEIGHT]]    (default 10 1920 1080)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "VelkFlameSS.h"
#include "quality_render.h"
#include "sequence.h"
#include "thread_cpu.h"

namespace {

using velk::render::QualityRenderer;

struct Size {
    std::int32_t width, height, samples;
    double total() const { return double(samples) * width * height; }
};

double walk_seconds(const velk::FlameSnapshot& flame, std::uint32_t seed, std::uint32_t image, Size size)
{
    std::vector<velk::HitRecord> hits(velk::render::kChunkSamples);
    const velk::WalkPlan plan = velk::plan_walk(flame, velk::Grid{size.width * 3LL, size.height * 3LL});
    const auto total = static_cast<std::uint64_t>(size.total());
    const double start = thread_cpu_seconds();
    for (std::uint64_t chunk = 0; chunk * velk::render::kChunkSamples < total; chunk++)
        velk::sample_chunk(plan, velk::ChunkId{seed, image, chunk},
                           std::min(velk::render::kChunkSamples, total - chunk * velk::render::kChunkSamples),
                           hits.data());
    return thread_cpu_seconds() - start;
}

double accumulate_seconds(std::unique_ptr<QualityRenderer>& renderer, const velk::FlameSnapshot& flame,
                          std::uint32_t seed, std::uint32_t image, bool cold,
                          const velk::render::AccumulationSettings& quality, Size size)
{
    if (cold)
        renderer = std::make_unique<QualityRenderer>(size.width, size.height, quality);
    else
        renderer->accumulate(flame, seed, image); // the pages in use, as a run's second image finds them
    const double start = thread_cpu_seconds();
    renderer->accumulate(flame, seed, image);
    return thread_cpu_seconds() - start;
}

}  // namespace

int main(int argc, char** argv)
{
    const Size size{argc > 3 ? std::atoi(argv[2]) : 1920, argc > 3 ? std::atoi(argv[3]) : 1080,
                    argc > 1 ? std::atoi(argv[1]) : 10};
    const bool cold = std::getenv("COLD") != nullptr;
    velk::render::AccumulationSettings quality;
    quality.samples_per_pixel = size.samples;
    quality.threads = 1;
    auto renderer = std::make_unique<QualityRenderer>(size.width, size.height, quality);
    double accumulated = 0, walked = 0;
    std::printf("%dx%d --quality %d, one core, %s memory, %s walkers; ns per sample:\n", size.width, size.height,
                size.samples, cold ? "fresh" : "used", velk::lane_path_name(velk::lane_path()));
    for (std::uint32_t seed : {7u, 13u}) {
        velk::FlameSequence sequence(size.width, size.height, seed);
        sequence.next();
        for (std::uint32_t image = 1; image <= 4; image++) {
            sequence.next();
            const velk::FlameSnapshot flame = velk::snapshot_flame();
            const double all = accumulate_seconds(renderer, flame, seed, image, cold, quality, size) * 1e9 / size.total();
            const double walk = walk_seconds(flame, seed, image, size) * 1e9 / size.total();
            std::printf("  seed %2u image %u: %5.1f (walk %5.1f, rest %5.1f)\n", seed, image, all, walk, all - walk);
            accumulated += all;
            walked += walk;
        }
    }
    std::printf("  mean:            %5.1f (walk %5.1f, rest %5.1f)\n", accumulated / 8, walked / 8,
                (accumulated - walked) / 8);
}
