// The lane walkers' speed, without the histogram: ns per counted sample on
// one core (thread CPU time), SSE2, AVX2 and AVX-512 (those the processor
// has), over images 1 to 5 of seeds 7 and 13 at 1920x1080 --supersample 3.
// The engine runs one sequence a process, so seed 13's flames here follow
// seed 7's: ten fixed flames, but not the renderer's images of seed 13.
//   walk_bench [CHUNKS [SAMPLES [SEED IMAGE]]]
//     (default 8 chunks of 2^20 samples per flame and path; fewer samples for
//      a run under callgrind; one flame of any seed alone for a profile)
#include <algorithm>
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
    const std::uint32_t only_seed = argc > 4 ? std::uint32_t(std::atoi(argv[3])) : 0;
    const std::uint32_t only_image = argc > 4 ? std::uint32_t(std::atoi(argv[4])) : 0;
    const int paths = static_cast<int>(velk::widest_lane_path()) + 1;
    double total[3] = {0, 0, 0};
    int flames = 0;
    std::printf("seed image slots variations");
    for (int path = 0; path < paths; path++)
        std::printf("  %7s ns/sample", velk::lane_path_name(velk::LanePath(path)));
    std::printf("\n");
    const std::vector<std::uint32_t> seeds = only_seed != 0 ? std::vector<std::uint32_t>{only_seed}
                                                            : std::vector<std::uint32_t>{7u, 13u};
    for (std::uint32_t seed : seeds) {
        velk::FlameSequence sequence(1920, 1080, seed);
        sequence.next();
        for (std::uint32_t image = 1; image <= std::max(5u, only_image); image++) {
            sequence.next();
            if (only_seed != 0 && (seed != only_seed || image != only_image))
                continue;
            const velk::WalkPlan plan = velk::plan_walk(velk::snapshot_flame(), velk::Grid{1920 * 3, 1080 * 3});
            unsigned variations = 0;
            for (int v = 0; v < plan.variation_count; v++)
                variations |= 1u << plan.variation_list[v];
            std::printf("%4u %5u %5d     0x%02x   ", seed, image, plan.slot_count, variations);
            for (int path = 0; path < paths; path++) {
                velk::set_lane_path(velk::LanePath(path));
                const double ns = ns_per_sample(plan, seed, image, chunks, samples);
                total[path] += ns;
                std::printf("  %17.1f", ns);
            }
            std::printf("\n");
            flames++;
        }
    }
    std::printf("mean                        ");
    for (int path = 0; path < paths; path++)
        std::printf("  %17.1f", total[path] / flames);
    std::printf("\n");
}
