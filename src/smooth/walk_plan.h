// A flame laid out for the lane walkers: plain numbers only, so that the
// walkers built for each instruction set share nothing else. The walk is in
// single precision: the slots' numbers and the view are rounded to floats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "flame_rules.h"

namespace velk {

// Walkers per chunk: each has its own stream, and the chunk's hits come round
// by round, walker by walker, on every processor. A flame that takes a costly
// variation on the walkers weighing it alone has more: they then fill more
// vectors, whose arithmetic runs side by side (bench/README.md, walk_bench).
constexpr int kWalkers = 64;
constexpr int kPackingWalkers = 128;

// The selection table goes through the saver's slots in order, so it has at
// most as many runs of one slot as there are slots.
constexpr int kMaxRuns = 8;

struct WalkPlan {
    // The selection table as runs of one slot, in table order: run j's slot
    // is drawn when 100 · (32 random bits) reaches its first entry times 2^32,
    // that is when the bits reach from[j] = ⌈entry · 2^32 / 100⌉, and not the
    // next run's. Each of the slots' numbers has a row of its own, run j's in
    // column j, so that a walker takes its slot's numbers by its run; columns
    // from slot_count on are never taken.
    alignas(32) float affine[6][kMaxRuns]; // x' = a0·x + a1·y + a2, y' = a3·x + a4·y + a5
    alignas(32) float colour[kMaxRuns];
    alignas(32) float weight[kVariations][kMaxRuns];
    std::uint32_t from[kMaxRuns];
    int slot_count;
    int variation_list[kVariations]; // the variations some slot weights above 0, ascending
    int variation_count;
    int entries_weighing[kVariations]; // the table's entries whose slot weighs variation k above 0
    bool packed[kVariations]; // variation k taken only on the walkers that weigh it (plan_walk())
    int walkers;                  // kWalkers, or kPackingWalkers where a variation is packed
    float left, top, right, bottom;
    float size_x, size_y;         // reciprocals of the view's width and height
    float columns, rows;          // below 2^23, so whole floats
    float last_column, last_row;
};

// Where one chunk's walkers start: the four words of each walker's stream.
struct WalkStreams {
    std::uint64_t state[4][kPackingWalkers]; // plan.walkers of them
};

// Where a walk hands its records on as it goes: take(context, first, last)
// gets them in order whenever `batch` or more wait, and the rest at the end,
// so that they are read back while still in the cache.
struct HitDrain {
    void (*take)(void* context, const std::uint64_t* first, const std::uint64_t* last);
    void* context;
    std::size_t batch;
};

// Records of room a drained walk needs past its batch: a round's and a vector's.
constexpr std::size_t kDrainSlack = kPackingWalkers + 16;

// Runs `samples` counted iterations of the plan's flame on the chunk's
// walkers and makes a hit record (cell × 256 + colour slot) for every point
// inside the view; returns how many it made. Without a drain they are written
// to hits (room for `samples`); with one, hits needs room for a batch and
// kDrainSlack, and the drain takes them all. The same records from each:
// SSE2 (any x86-64), AVX2 or AVX-512.
std::size_t walk_chunk_sse2(const WalkPlan& plan, const WalkStreams& streams, std::uint64_t samples,
                            std::uint64_t* hits, const HitDrain* drain);
std::size_t walk_chunk_avx2(const WalkPlan& plan, const WalkStreams& streams, std::uint64_t samples,
                            std::uint64_t* hits, const HitDrain* drain);
std::size_t walk_chunk_avx512(const WalkPlan& plan, const WalkStreams& streams, std::uint64_t samples,
                              std::uint64_t* hits, const HitDrain* drain);

}  // namespace velk
