// The lane walkers' speed, without the histogram: ns per counted sample on
// one core (thread CPU time), SSE2 against AVX2, over images 1 to 5 of seeds
// 7 and 13 at 1920x1080 --supersample 3.
//   walk_bench [CHUNKS [SAMPLES]]    (default 8 chunks of 2^20 samples per flame and path;
//                                     fewer samples for a run under callgrind)
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "VelkFlameSS.h"
#include "flame_sampler.h"
#include "quality_render.h"
#include "sequence.h"
#include "thread_cpu.h"

namespace {

double ns_per_sample(const velk::WalkPlan& plan, std::uint32_t seed, std::uint32_t image, int chunks,
                     std::uint64_t samples)
{
    std::vector<velk::HitRecord> hits(velk::render::kChunkSamples);
    const double start = thread_cpu_seconds();
    for (int chunk = 0; chunk < chunks; chunk++)
        velk::sample_chunk(plan, velk::ChunkId{seed, image, std::uint64_t(chunk)}, samples,
                           hits.data());
    return (thread_cpu_seconds() - start) * 1e9 / (double(chunks) * double(samples));
}

}  // namespace

int main(int argc, char** argv)
{
    const int chunks = argc > 1 ? std::atoi(argv[1]) : 8;
    const std::uint64_t samples = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : velk::render::kChunkSamples;
    double total[2] = {0, 0};
    int flames = 0;
    std::printf("seed image variations   SSE2 ns/sample  AVX2 ns/sample\n");
    for (std::uint32_t seed : {7u, 13u}) {
        velk::render::FlameSequence sequence(1920, 1080, seed);
        sequence.next();
        for (std::uint32_t image = 1; image <= 5; image++) {
            sequence.next();
            const velk::WalkPlan plan = velk::plan_walk(velk::snapshot_flame(), velk::Grid{1920 * 3, 1080 * 3});
            double ns[2];
            for (int path = 0; path < 2; path++) {
                velk::set_lane_path(path == 0 ? velk::LanePath::narrow : velk::LanePath::widest);
                ns[path] = ns_per_sample(plan, seed, image, chunks, samples);
                total[path] += ns[path];
            }
            unsigned variations = 0;
            for (int v = 0; v < plan.variation_count; v++)
                variations |= 1u << plan.variation_list[v];
            std::printf("%4u %5u     0x%02x      %8.1f        %8.1f\n", seed, image, variations, ns[0], ns[1]);
            flames++;
        }
    }
    std::printf("mean                  %8.1f        %8.1f   (AVX2 %s)\n", total[0] / flames, total[1] / flames,
                velk::wide_lanes() ? "used" : "not available: both SSE2");
}
