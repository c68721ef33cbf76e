// The quality render's chaos game: the flame laid out for the lane walkers,
// their streams seeded, the widest walkers the processor runs.
#include "flame_sampler.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace velk {

static_assert(kSlots <= kMaxRuns, "a table in slot order has a run for each slot at most");

namespace {

bool narrow_from_environment()
{
    const char* narrow = std::getenv("VELK_NARROW_LANES");
    return narrow && std::strcmp(narrow, "1") == 0;
}

LanePath processor_lanes()
{
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl"))
        return LanePath::avx512;
    if (__builtin_cpu_supports("avx2"))
        return LanePath::avx2;
#endif
    return LanePath::sse2; // elsewhere the builds differ in nothing but their vector width
}

std::atomic<LanePath>& chosen_lanes()
{
    static std::atomic<LanePath> chosen{narrow_from_environment() ? LanePath::sse2 : processor_lanes()};
    return chosen;
}

// Puts a slot's numbers in column `run` of the plan's rows.
void place_slot(const XFRM& slot, int run, WalkPlan& plan)
{
    const double affine[6] = {slot.c[0][0], slot.c[1][0], slot.c[2][0], slot.c[0][1], slot.c[1][1], slot.c[2][1]};
    for (int j = 0; j < 6; j++)
        plan.affine[j][run] = static_cast<float>(affine[j]);
    plan.colour[run] = static_cast<float>(slot.color);
    for (int k = 0; k < kVariations; k++)
        plan.weight[k][run] = static_cast<float>(slot.var[k]);
}

// Whether the walk takes variation k only on the walkers that weigh it,
// packed into full vectors: where its arithmetic costs more than moving the
// lanes and some but at most half the walkers weigh it, as the table draws.
bool packed_variation(const WalkPlan& plan, int k)
{
    const bool costly = k == 1 || k == 3 || k == 4 || k == 5;
    const int entries = plan.entries_weighing[k];
    return costly && entries > 0 && 2 * entries <= kSelectionEntries;
}

// The least 32 random bits that draw `entry` or a later one of the table:
// ⌈entry · 2^32 / 100⌉.
std::uint32_t first_draw(int entry)
{
    constexpr std::uint64_t kEntries = kSelectionEntries;
    return static_cast<std::uint32_t>(((std::uint64_t(entry) << 32) + kEntries - 1) / kEntries);
}

// Walker w of chunk c of a walk with n walkers draws from stream c · n + w of its seed and image.
WalkStreams chunk_streams(ChunkId id, int walkers)
{
    WalkStreams streams;
    for (int w = 0; w < walkers; w++) {
        const SampleStream stream(id.seed, id.image, id.chunk * std::uint64_t(walkers) + std::uint64_t(w));
        for (int word = 0; word < 4; word++)
            streams.state[word][w] = stream.state(word);
    }
    return streams;
}

}  // namespace

LanePath widest_lane_path()
{
    static const LanePath widest = processor_lanes();
    return widest;
}

void set_lane_path(LanePath path)
{
    chosen_lanes() = std::min(path, widest_lane_path());
}

LanePath lane_path()
{
    return chosen_lanes();
}

const char* lane_path_name(LanePath path)
{
    constexpr const char* kNames[] = {"SSE2", "AVX2", "AVX-512"};
    return kNames[static_cast<int>(path)];
}

// The view and grid as the walk maps points to cells, as the pass maps them
// to pixels: scaled by the reciprocal of the view's extent, truncated, the far
// edges clamped to the last column and row.
WalkPlan plan_walk(const FlameSnapshot& flame, Grid grid)
{
    WalkPlan plan{};
    for (int entry = 0; entry < kSelectionEntries; entry++) {
        const XFRM& slot = flame.slots[flame.table[entry]];
        if (entry == 0 || flame.table[entry] != flame.table[entry - 1]) {
            if (plan.slot_count == kMaxRuns)
                throw std::logic_error("a selection table must take the slots in order");
            place_slot(slot, plan.slot_count, plan);
            plan.from[plan.slot_count++] = first_draw(entry);
        }
        for (int k = 0; k < kVariations; k++)
            plan.entries_weighing[k] += slot.var[k] > 0;
    }
    for (int k = 0; k < kVariations; k++)
        if (plan.entries_weighing[k] > 0)
            plan.variation_list[plan.variation_count++] = k;
    plan.walkers = kWalkers;
    for (int k = 0; k < kVariations; k++) {
        plan.packed[k] = packed_variation(plan, k);
        if (plan.packed[k])
            plan.walkers = kPackingWalkers;
    }
    const DRECT& view = flame.view;
    plan.left = static_cast<float>(view.left);
    plan.top = static_cast<float>(view.top);
    plan.right = static_cast<float>(view.right);
    plan.bottom = static_cast<float>(view.bottom);
    plan.size_x = static_cast<float>(1 / (view.right - view.left));
    plan.size_y = static_cast<float>(1 / (view.bottom - view.top));
    plan.columns = static_cast<float>(grid.columns);
    plan.rows = static_cast<float>(grid.rows);
    plan.last_column = static_cast<float>(grid.columns - 1);
    plan.last_row = static_cast<float>(grid.rows - 1);
    return plan;
}

std::size_t sample_chunk(const WalkPlan& plan, ChunkId id, std::uint64_t samples, HitRecord* hits,
                         const HitDrain* drain)
{
    const WalkStreams streams = chunk_streams(id, plan.walkers);
    switch (lane_path()) {
#ifndef __EMSCRIPTEN__ // the browser's walkers are the narrowest alone: the wider would only weigh on the page
    case LanePath::avx512:
        return walk_chunk_avx512(plan, streams, samples, hits, drain);
    case LanePath::avx2:
        return walk_chunk_avx2(plan, streams, samples, hits, drain);
#endif
    default:
        return walk_chunk_sse2(plan, streams, samples, hits, drain);
    }
}

}  // namespace velk
