// The quality render's chaos game: a captured flame iterated from a random
// stream of its own, each point inside the view handed on as a hit record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "flame_snapshot.h"
#include "histogram.h"
#include "sample_stream.h"
#include "walk_plan.h"

namespace velk {

// A histogram's shape over the flame's view.
struct Grid {
    std::int64_t columns;
    std::int64_t rows;
};

// Which walkers sample_chunk() runs: SSE2, which every x86-64 has, AVX2 or
// AVX-512. All give the same records; the narrower ones are there to show it.
// The widest the processor has runs, or SSE2 with VELK_NARROW_LANES=1 in the
// environment.
enum class LanePath { sse2, avx2, avx512 };
// The widest walkers this processor runs.
LanePath widest_lane_path();
// Runs path's walkers from now on, or the widest the processor has if narrower.
void set_lane_path(LanePath path);
// The walkers sample_chunk() runs now.
LanePath lane_path();
// "SSE2", "AVX2" or "AVX-512".
const char* lane_path_name(LanePath path);

// Which stream a chunk draws from: its seed, image and index.
struct ChunkId {
    std::uint32_t seed;
    std::uint32_t image;
    std::uint64_t chunk;
};

// The flame and grid laid out for the walkers; throws std::logic_error for a
// selection table out of slot order.
WalkPlan plan_walk(const FlameSnapshot& flame, Grid grid);

// Runs `samples` counted iterations of the planned flame on the chunk's
// plan.walkers walkers, each with its own stream of (seed, image, chunk), and
// makes a record for every point inside the view, round by round, walker by
// walker; returns how many it made. They are written to hits (room for
// `samples`), or handed to the drain in batches (hits then needs room for a
// batch and kDrainSlack). A walker whose point leaves the ±kEscape box starts
// again from a fresh random point and a new warm-up, neither counted; a chunk
// whose warm-ups have cost as many iterations as its samples gives up (the
// flame escapes as fast as it is restarted).
std::size_t sample_chunk(const WalkPlan& plan, ChunkId id, std::uint64_t samples, HitRecord* hits,
                         const HitDrain* drain = nullptr);

}  // namespace velk
