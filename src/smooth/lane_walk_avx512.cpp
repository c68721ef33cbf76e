// The lane walkers built for AVX-512: sixteen walkers in one vector.
#define VELK_LANE_TARGET avx512
#define VELK_LANE_WIDTH 16
#include "lane_walk.h"

std::size_t velk::walk_chunk_avx512(const WalkPlan& plan, const WalkStreams& streams, std::uint64_t samples,
                                    std::uint64_t* hits, const HitDrain* drain)
{
    return avx512::walk_chunk(plan, streams, samples, hits, drain);
}
