// The lane walkers built for SSE2.
#define VELK_LANE_TARGET sse2
#define VELK_LANE_WIDTH 4
#include "lane_walk.h"

std::size_t velk::walk_chunk_sse2(const WalkPlan& plan, const WalkStreams& streams, std::uint64_t samples,
                                  std::uint64_t* hits, const HitDrain* drain)
{
    // The qualified name picks this build's copy of the header's walkers, kept apart by its inline
    // namespace.
    return sse2::walk_chunk(plan, streams, samples, hits, drain);
}
