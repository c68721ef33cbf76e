// The chaos game on a chunk's walkers at once, one per lane. Included once per
// instruction set (lane_walk_sse2.cpp, lane_walk_avx2.cpp, lane_walk_avx512.cpp):
// the same source, the same IEEE operations lane by lane, so the same hits on
// each; where an instruction set has a faster way to move numbers between
// lanes (take(), pack(), unpack(), keep_inside()), it moves the same numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lane_variations.h"
#include "walk_plan.h"

namespace velk {
inline namespace VELK_LANE_TARGET {

namespace lane_walk_detail {

// Walkers go through the step in groups as wide as the processor's vectors
// of floats (wider generic vectors would have their comparisons taken apart
// lane by lane).
constexpr int kWidth = VELK_LANE_WIDTH;
static_assert(kWalkers % kWidth == 0 && kPackingWalkers % kWidth == 0, "whole groups of walkers");

using Floats = LaneTypes<kWidth>::Floats;
using Mask = LaneTypes<kWidth>::Mask;
using Doubles = lane_detail::Wide<Floats>::Doubles;
typedef std::uint32_t Halves __attribute__((vector_size(kWidth * sizeof(float))));
typedef std::uint64_t Words __attribute__((vector_size(kWidth * sizeof(double))));
using lane_detail::splat;

// Iterations run, unplotted and uncounted, before a fresh point's first hit.
constexpr int kWarmUp = 20;

inline Words rotate(Words value, int bits)
{
    return value << bits | value >> (64 - bits);
}

inline std::uint64_t rotate(std::uint64_t value, int bits)
{
    return value << bits | value >> (64 - bits);
}

// A group of walkers' points, colour coordinates and streams (xoshiro256**).
struct Group {
    Floats x, y, colour;
    Words s0, s1, s2, s3;

    // The next 64 random bits of every walker's stream in the group.
    Words next()
    {
        const Words times5 = (s1 << 2) + s1;
        const Words rotated = rotate(times5, 7);
        const Words result = (rotated << 3) + rotated;
        const Words t = s1 << 17;
        s2 ^= s0;
        s3 ^= s1;
        s1 ^= s2;
        s0 ^= s3;
        s2 ^= t;
        s3 = rotate(s3, 45);
        return result;
    }

    // The next 64 bits of walker i's stream alone.
    std::uint64_t next(int i)
    {
        const std::uint64_t result = rotate(s1[i] * 5, 7) * 9;
        const std::uint64_t t = s1[i] << 17;
        s2[i] ^= s0[i];
        s3[i] ^= s1[i];
        s1[i] ^= s2[i];
        s0[i] ^= s3[i];
        s2[i] ^= t;
        s3[i] = rotate(s3[i], 45);
        return result;
    }

    // A uniform real in [0, 1) from walker i's stream, from the top 53 bits.
    double unit(int i) { return static_cast<double>(next(i) >> 11) * 0x1.0p-53; }

    // A fresh random point for walker i: x, then y in [−1, 1), then colour.
    void scatter(int i)
    {
        x[i] = static_cast<float>(unit(i) * 2 - 1);
        y[i] = static_cast<float>(unit(i) * 2 - 1);
        colour[i] = static_cast<float>(unit(i));
    }
};

// The numbers of the slot each walker drew, one lane each.
struct Drawn {
    Floats affine[6];
    Floats colour;
    Floats weight[kVariations];
};

// Each lane's number from a row of the plan: row[run[lane]]. One permutation
// of a register where the instruction set has one, else lane by lane.
inline Floats take(const float (&row)[kMaxRuns], Mask run)
{
#if defined(__AVX512F__) && VELK_LANE_WIDTH == 16
    const __m512 numbers = _mm512_maskz_loadu_ps(0xFF, row);
    return (Floats)_mm512_mask_permutexvar_ps(numbers, 0xFFFF, (__m512i)run, numbers); // all lanes; GCC 12 warns on the plain form
#elif defined(__AVX2__) && VELK_LANE_WIDTH == 8
    return (Floats)_mm256_permutevar8x32_ps(_mm256_loadu_ps(row), (__m256i)run);
#else
    Floats taken;
    for (int lane = 0; lane < kWidth; lane++)
        taken[lane] = row[run[lane]];
    return taken;
#endif
}

// Every walker draws an entry of the selection table: the top 32 bits of its
// next random word times 100, over 2^32. The table's runs are in order, so the
// slot is the last run whose first entry the draw reaches.
inline void draw_slots(const WalkPlan& plan, Group& walkers, Drawn& drawn)
{
    const Halves draw = __builtin_convertvector(walkers.next() >> 32, Halves);
    Mask run{};
    for (int later = 1; later < plan.slot_count; later++)
        run -= (Mask)(draw >= plan.from[later]);
    for (int j = 0; j < 6; j++)
        drawn.affine[j] = take(plan.affine[j], run);
    drawn.colour = take(plan.colour, run);
    for (int v = 0; v < plan.variation_count; v++)
        drawn.weight[plan.variation_list[v]] = take(plan.weight[plan.variation_list[v]], run);
}

// The coordinates of the walkers that weigh a variation, one after another,
// with room for a vector past the last.
template <int kGroups>
struct Packed {
    alignas(64) float x[(kGroups + 1) * kWidth];
    alignas(64) float y[(kGroups + 1) * kWidth];
};

#if defined(__AVX2__) && VELK_LANE_WIDTH == 8
// For each mask of four lanes, the lanes that move the selected floats to the
// front in lane order (compress), and back (expand): a vector of eight is
// moved as two halves.
struct LaneMoves {
    alignas(16) std::int32_t compress[16][4];
    alignas(16) std::int32_t expand[16][4];
};

constexpr LaneMoves lane_moves()
{
    LaneMoves moves{};
    for (int mask = 0; mask < 16; mask++) {
        int next = 0;
        for (int lane = 0; lane < 4; lane++)
            if (mask >> lane & 1) {
                moves.compress[mask][next] = lane;
                moves.expand[mask][lane] = next;
                next++;
            }
    }
    return moves;
}

constexpr LaneMoves kLaneMoves = lane_moves();
#endif

// The lanes a mask selects, as bits.
inline unsigned lane_bits(Mask lanes)
{
#if defined(__AVX512DQ__) && VELK_LANE_WIDTH == 16
    return _mm512_movepi32_mask((__m512i)lanes);
#elif defined(__AVX__) && VELK_LANE_WIDTH == 8
    return static_cast<unsigned>(_mm256_movemask_ps((__m256)lanes));
#elif defined(__SSE2__) && VELK_LANE_WIDTH == 4
    return static_cast<unsigned>(_mm_movemask_ps((__m128)lanes));
#else
    unsigned bits = 0;
    for (int lane = 0; lane < kWidth; lane++)
        bits |= static_cast<unsigned>(lanes[lane] & 1) << lane;
    return bits;
#endif
}

// How many lanes `bits` selects: pairs of bits added where the build may not
// have a population count instruction (x86-64's baseline, the SSE2 walkers').
inline int lane_count(unsigned bits)
{
#if VELK_LANE_WIDTH == 4
    const unsigned pairs = (bits & 5) + (bits >> 1 & 5);
    return static_cast<int>((pairs & 3) + (pairs >> 2));
#else
    return __builtin_popcount(bits);
#endif
}

// Writes the lanes of a that `bits` selects to packed from `count` on, in
// lane order. May write a vector's room past them.
inline void pack(unsigned bits, Floats a, float* packed, int count)
{
#if defined(__AVX512F__) && VELK_LANE_WIDTH == 16
    _mm512_storeu_ps(packed + count, _mm512_maskz_compress_ps(static_cast<__mmask16>(bits), (__m512)a));
#elif defined(__AVX2__) && VELK_LANE_WIDTH == 8
    const __m128i low_order = _mm_load_si128((const __m128i*)kLaneMoves.compress[bits & 15]);
    const __m128i high_order = _mm_load_si128((const __m128i*)kLaneMoves.compress[bits >> 4]);
    _mm_storeu_ps(packed + count, _mm_permutevar_ps(_mm256_castps256_ps128((__m256)a), low_order));
    _mm_storeu_ps(packed + count + __builtin_popcount(bits & 15),
                  _mm_permutevar_ps(_mm256_extractf128_ps((__m256)a, 1), high_order));
#else
    for (int lane = 0; lane < kWidth; lane++) {
        packed[count] = a[lane];
        count += bits >> lane & 1;
    }
#endif
}

// The inverse of pack(): packed values from `count` on to the lanes `bits`
// selects; the other lanes' values are of no use.
inline Floats unpack(unsigned bits, const float* packed, int count)
{
#if defined(__AVX512F__) && VELK_LANE_WIDTH == 16
    return (Floats)_mm512_maskz_expand_ps(static_cast<__mmask16>(bits), _mm512_loadu_ps(packed + count));
#elif defined(__AVX2__) && VELK_LANE_WIDTH == 8
    const __m128i low_order = _mm_load_si128((const __m128i*)kLaneMoves.expand[bits & 15]);
    const __m128i high_order = _mm_load_si128((const __m128i*)kLaneMoves.expand[bits >> 4]);
    const __m128 low = _mm_permutevar_ps(_mm_loadu_ps(packed + count), low_order);
    const __m128 high = _mm_permutevar_ps(_mm_loadu_ps(packed + count + __builtin_popcount(bits & 15)), high_order);
    return (Floats)_mm256_set_m128(high, low);
#else
    Floats a;
    for (int lane = 0; lane < kWidth; lane++) { // no branch: which lanes are selected is random
        a[lane] = packed[count];
        count += bits >> lane & 1;
    }
    return a;
#endif
}

// Variation k of each group's (tx, ty) into (vx, vy), in the lanes whose
// walker weighs it (the others' values are of no use): on every lane of the
// group, or on those lanes alone, packed into as few vectors as they fill.
template <int kGroups>
inline void vary_weighted(const WalkPlan& plan, int k, const Mask (&weighted)[kGroups], const Floats (&tx)[kGroups],
                          const Floats (&ty)[kGroups], Floats (&vx)[kGroups], Floats (&vy)[kGroups],
                          Packed<kGroups>& packed)
{
    if (!plan.packed[k]) {
        for (int g = 0; g < kGroups; g++)
            lane_vary(k, tx[g], ty[g], vx[g], vy[g]);
        return;
    }
    unsigned bits[kGroups];
    int count = 0;
    for (int g = 0; g < kGroups; g++) {
        bits[g] = lane_bits(weighted[g]);
        pack(bits[g], tx[g], packed.x, count);
        pack(bits[g], ty[g], packed.y, count);
        count += lane_count(bits[g]);
    }
    for (int i = 0; i < count; i += kWidth) {
        Floats x, y;
        std::memcpy(&x, packed.x + i, sizeof x);
        std::memcpy(&y, packed.y + i, sizeof y);
        lane_vary(k, x, y, x, y);
        std::memcpy(packed.x + i, &x, sizeof x);
        std::memcpy(packed.y + i, &y, sizeof y);
    }
    count = 0;
    for (int g = 0; g < kGroups; g++) {
        vx[g] = unpack(bits[g], packed.x, count);
        vy[g] = unpack(bits[g], packed.y, count);
        count += lane_count(bits[g]);
    }
}

// One step of every walker: colour halfway to the slot's, the affine map,
// the weighted sum of the variations whose weight is above 0.
template <int kGroups>
inline void step(const WalkPlan& plan, Group (&groups)[kGroups], Packed<kGroups>& packed)
{
    Drawn drawn[kGroups];
    Floats tx[kGroups], ty[kGroups], nx[kGroups], ny[kGroups];
    for (int g = 0; g < kGroups; g++) {
        Group& walkers = groups[g];
        draw_slots(plan, walkers, drawn[g]);
        walkers.colour = (walkers.colour + drawn[g].colour) * splat<Floats>(0.5);
        tx[g] = drawn[g].affine[0] * walkers.x + drawn[g].affine[1] * walkers.y + drawn[g].affine[2];
        ty[g] = drawn[g].affine[3] * walkers.x + drawn[g].affine[4] * walkers.y + drawn[g].affine[5];
        nx[g] = Floats{};
        ny[g] = Floats{};
    }
    for (int v = 0; v < plan.variation_count; v++) {
        const int k = plan.variation_list[v];
        Mask weighted[kGroups];
        for (int g = 0; g < kGroups; g++)
            weighted[g] = drawn[g].weight[k] > splat<Floats>(0.0);
        Floats vx[kGroups], vy[kGroups];
        vary_weighted(plan, k, weighted, tx, ty, vx, vy, packed);
        // A point's sums start at +0 and never become −0, so adding +0 in the
        // lanes that skip variation k leaves them as they are.
        for (int g = 0; g < kGroups; g++) {
            nx[g] += lane_detail::pick(weighted[g], drawn[g].weight[k] * vx[g], Floats{});
            ny[g] += lane_detail::pick(weighted[g], drawn[g].weight[k] * vy[g], Floats{});
        }
    }
    for (int g = 0; g < kGroups; g++) {
        groups[g].x = nx[g];
        groups[g].y = ny[g];
    }
}

// x truncated toward zero, for 0 <= x < 2^23: one rounding instruction where
// the instruction set has one, else by adding and taking away 2^23.
inline Floats truncated(Floats x)
{
#if defined(__AVX512F__) && VELK_LANE_WIDTH == 16
    return (Floats)_mm512_maskz_roundscale_ps(0xFFFF, (__m512)x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); // all lanes; GCC 12 warns on the plain form
#elif defined(__AVX__) && VELK_LANE_WIDTH == 8
    return (Floats)_mm256_round_ps((__m256)x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
#else
    const Floats rounded = (x + splat<Floats>(8388608.0)) - splat<Floats>(8388608.0);
    return lane_detail::pick(rounded > x, rounded - splat<Floats>(1.0), rounded);
#endif
}

// A whole number 0 <= x < 2^52 as an integer.
inline Words whole(Doubles x)
{
    constexpr double kTwo52 = 4503599627370496.0;
    return (Words)(x + kTwo52) - (Words{} + 0x4330000000000000ull);
}

// Where each walker's point stands after a step: escaped from the ±kEscape
// box (or not a number), inside the view, and there its hit record: the cell
// (the far edges clamped to the last column and row) times 256 plus the
// palette slot of its colour coordinate.
struct Placed {
    Mask escaped;
    Mask inside;
    Words hit;
};

inline Placed place(const WalkPlan& plan, const Group& walkers)
{
    using lane_detail::pick;
    const Floats escape = splat<Floats>(kEscape);
    Placed placed;
    const Floats x = walkers.x;
    const Floats y = walkers.y;
    placed.escaped = ~((lane_detail::magnitude(x) <= escape) & (lane_detail::magnitude(y) <= escape));
    placed.inside = (plan.left <= x) & (x <= plan.right) & (plan.top <= y) & (y <= plan.bottom);
    const Floats column = truncated(pick(placed.inside, plan.columns * (x - plan.left) * plan.size_x, Floats{}));
    const Floats row = truncated(pick(placed.inside, plan.rows * (y - plan.top) * plan.size_y, Floats{}));
    const Floats last_row = splat<Floats>(plan.last_row);
    const Floats last_column = splat<Floats>(plan.last_column);
    const Floats scaled = walkers.colour * splat<Floats>(kPaletteEntries);
    const Floats slot = truncated(pick(scaled > splat<Floats>(0.0), scaled, Floats{}));
    // The record in doubles, where it is exact.
    const Doubles cell = __builtin_convertvector(pick(row < last_row, row, last_row), Doubles) * (plan.last_column + 1.0)
                         + __builtin_convertvector(pick(column < last_column, column, last_column), Doubles);
    const Floats last_slot = splat<Floats>(kPaletteEntries - 1);
    const Floats colour_slot = pick(slot < last_slot, slot, last_slot);
    placed.hit = whole(cell * 256.0 + __builtin_convertvector(colour_slot, Doubles));
    return placed;
}

// Writes the hit records of the group's walkers inside the view to next, in
// walker order, and returns the end of what it wrote; it may write up to
// kWidth records' room past that end.
inline std::uint64_t* keep_inside(const Placed& placed, std::uint64_t* next)
{
#if defined(__AVX512DQ__) && VELK_LANE_WIDTH == 16
    // packed in registers, eight records each: a packing store to memory is slow on some processors
    const unsigned inside = _mm512_movepi32_mask((__m512i)placed.inside);
    __m512i records[2];
    std::memcpy(records, &placed.hit, sizeof records);
    _mm512_storeu_si512(next, _mm512_maskz_compress_epi64(static_cast<__mmask8>(inside), records[0]));
    next += __builtin_popcount(inside & 0xFF);
    _mm512_storeu_si512(next, _mm512_maskz_compress_epi64(static_cast<__mmask8>(inside >> 8), records[1]));
    return next + __builtin_popcount(inside >> 8);
#else
    for (int lane = 0; lane < kWidth; lane++) {
        *next = placed.hit[lane];
        next += placed.inside[lane] & 1;
    }
    return next;
#endif
}

// walk_chunk() on kWalkerCount walkers.
template <int kWalkerCount>
inline std::size_t walk_walkers(const WalkPlan& plan, const WalkStreams& streams, std::uint64_t samples,
                                std::uint64_t* hits, const HitDrain* drain)
{
    constexpr int kGroups = kWalkerCount / kWidth;
    Group groups[kGroups];
    for (int i = 0; i < kWalkerCount; i++) {
        Group& group = groups[i / kWidth];
        const int lane = i % kWidth;
        group.s0[lane] = streams.state[0][i];
        group.s1[lane] = streams.state[1][i];
        group.s2[lane] = streams.state[2][i];
        group.s3[lane] = streams.state[3][i];
    }
    // Fresh points cost a warm-up each; a chunk whose walkers spend as many
    // warm-up iterations as it has samples gives up (the flame escapes as fast
    // as it is restarted).
    std::uint64_t warm_up_left = samples + std::uint64_t{kWarmUp} * kWalkerCount;
    int warm[kWalkerCount];
    for (int i = 0; i < kWalkerCount; i++) {
        groups[i / kWidth].scatter(i % kWidth);
        warm[i] = kWarmUp;
        warm_up_left -= kWarmUp;
    }
    std::uint64_t* next = hits;
    std::size_t drained = 0;
    const auto hand_on = [&] { // the records waiting in hits, to the drain
        drain->take(drain->context, hits, next);
        drained += static_cast<std::size_t>(next - hits);
        next = hits;
    };
    const auto made = [&] { // all records handed on
        if (drain)
            hand_on();
        return drained + static_cast<std::size_t>(next - hits);
    };
    std::uint64_t counted = 0;
    int warming = kWalkerCount;
    Placed placed[kGroups];
    Packed<kGroups> packed{};
    while (counted < samples) {
        if (drain && static_cast<std::size_t>(next - hits) >= drain->batch)
            hand_on();
        step(plan, groups, packed);
        bool any_escaped = false;
        for (int g = 0; g < kGroups; g++) {
            placed[g] = place(plan, groups[g]);
            any_escaped |= lane_detail::any(placed[g].escaped);
        }
        if (!any_escaped && warming == 0 && samples - counted >= kWalkerCount) {
            for (int g = 0; g < kGroups; g++) // every walker counts: keep those in the view
                next = keep_inside(placed[g], next); // room: fewer records than samples so far
            counted += kWalkerCount;
            continue;
        }
        for (int i = 0; i < kWalkerCount && counted < samples; i++) {
            const Placed& at = placed[i / kWidth];
            const int lane = i % kWidth;
            if (at.escaped[lane]) {
                if (warm_up_left < kWarmUp)
                    return made();
                warm_up_left -= kWarmUp;
                groups[i / kWidth].scatter(lane);
                warming += warm[i] == 0;
                warm[i] = kWarmUp;
            } else if (warm[i] > 0) {
                warming -= --warm[i] == 0;
            } else {
                counted++;
                if (at.inside[lane])
                    *next++ = at.hit[lane];
            }
        }
    }
    return made();
}

}  // namespace lane_walk_detail

// See walk_chunk_sse2() in walk_plan.h.
inline std::size_t walk_chunk(const WalkPlan& plan, const WalkStreams& streams, std::uint64_t samples,
                              std::uint64_t* hits, const HitDrain* drain)
{
    if (plan.walkers == kPackingWalkers)
        return lane_walk_detail::walk_walkers<kPackingWalkers>(plan, streams, samples, hits, drain);
    return lane_walk_detail::walk_walkers<kWalkers>(plan, streams, samples, hits, drain);
}

}  // namespace VELK_LANE_TARGET
}  // namespace velk
