// The lane walkers built for AVX2.
#define VELK_LANE_TARGET avx2
// Must come before the include: the header sizes its vectors and picks its eight-lane shuffles by
// it.
#define VELK_LANE_WIDTH 8
#include "lane_walk.h"

std::size_t velk::walk_chunk_avx2(const WalkPlan& plan, const WalkStreams& streams, std::uint64_t samples,
                                  std::uint64_t* hits, const HitDrain* drain)
{
    return avx2::walk_chunk(plan, streams, samples, hits, drain);
}
