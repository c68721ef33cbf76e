// The body of one instruction set's lane build (see lane_builds.h): included
// once by each of lane_build_sse2.cpp, lane_build_avx2.cpp and
// lane_build_avx512.cpp after naming its target. It uses no library template.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lane_builds.h"
#include "lane_variations.h"

namespace velk_tests {
namespace {

// Runs the lane math and the variation step on plain arrays at a width given at run time, and
// bundles them with the mask check into a LaneBuild. math() and vary() turn the width into a
// template argument; the templates fill vectors lane by lane, call the library and store the lanes
// in a fixed order. The unnamed namespace gives each including unit its own copy, reached from
// elsewhere through the pointers this_build() hands out.
template <int n>
void math_in_lanes(const float* arguments, std::size_t count, float* results)
{
    using V = typename velk::LaneTypes<n>::Floats;
    // A last group shorter than n is skipped and its results stay unwritten: 18 arguments on 16
    // lanes compute only the first 16.
    for (std::size_t first = 0; first + n <= count; first += n) {
        V x, y;
        for (int i = 0; i < n; i++) {
            x[i] = arguments[first + std::size_t(i)];
            // Pairing depends on the argument's index alone, so every width gets the same pairs:
            // of 16 arguments, number 5 meets number 10.
            y[i] = arguments[count - 1 - first - std::size_t(i)];
        }
        V sine, cosine;
        velk::lane_sincos(x, sine, cosine);
        const V angle = velk::lane_atan2(y, x);
        const V root = velk::lane_sqrt(x * x);
        for (int i = 0; i < n; i++) {
            float* out = results + 4 * (first + std::size_t(i));
            out[0] = sine[i];
            out[1] = cosine[i];
            out[2] = angle[i];
            out[3] = root[i];
        }
    }
}

void math(const float* arguments, std::size_t count, int width, float* results)
{
    // Any width but 4 or 8 runs as 16 lanes.
    if (width == 4)
        math_in_lanes<4>(arguments, count, results);
    else if (width == 8)
        math_in_lanes<8>(arguments, count, results);
    else
        math_in_lanes<16>(arguments, count, results);
}

template <int n>
void vary_in_lanes(const VariationCase* cases, std::size_t count, float* results)
{
    using V = typename velk::LaneTypes<n>::Floats;
    for (std::size_t first = 0; first < count; first++) {
        V tx, ty;
        for (int lane = 0; lane < n; lane++) {
            // Of 10 cases on 4 lanes, first = 9 loads cases 9, 0, 1 and 2.
            const VariationCase& other = cases[(first + std::size_t(lane)) % count];
            tx[lane] = static_cast<float>(other.tx);
            ty[lane] = static_cast<float>(other.ty);
        }
        V nx, ny;
        // All lanes take the variation of cases[first], so a neighbour's point may go through a
        // variation other than its own.
        velk::lane_vary(cases[first].k, tx, ty, nx, ny);
        for (int lane = 0; lane < n; lane++) {
            results[2 * (first * n + std::size_t(lane))] = nx[lane];
            results[2 * (first * n + std::size_t(lane)) + 1] = ny[lane];
        }
    }
}

void vary(const VariationCase* cases, std::size_t count, int width, float* results)
{
    if (width == 4)
        vary_in_lanes<4>(cases, count, results);
    else if (width == 8)
        vary_in_lanes<8>(cases, count, results);
    else
        vary_in_lanes<16>(cases, count, results);
}

// The lane of a mask of type M that any() misreads, −1 if it sees one in the
// empty mask, or n (the lane count) if none.
template <class M>
int missed_lane()
{
    constexpr int lanes = int(sizeof(M) / sizeof(M{}[0]));
    if (velk::lane_detail::any(M{}))
        return -1;
    for (int lane = 0; lane < lanes; lane++) {
        M mask{};
        // −1 sets every bit of the lane, as a true vector comparison does.
        mask[lane] = -1;
        if (!velk::lane_detail::any(mask))
            return lane;
    }
    return lanes;
}

template <class M>
bool misses(int& lane)
{
    lane = missed_lane<M>();
    return lane != int(sizeof(M) / sizeof(M{}[0]));
}

const char* any_misses(int& lane)
{
    typedef std::int64_t Two __attribute__((vector_size(16)));
    using velk::LaneTypes;
    using velk::lane_detail::Wide;
    // The first failing shape ends the search, leaving its lane in the out parameter.
    if (misses<LaneTypes<4>::Mask>(lane))
        return "4 floats' mask";
    if (misses<LaneTypes<8>::Mask>(lane))
        return "8 floats' mask";
    if (misses<LaneTypes<16>::Mask>(lane))
        return "16 floats' mask";
    if (misses<Two>(lane))
        return "2 doubles' mask";
    if (misses<Wide<LaneTypes<4>::Floats>::Mask>(lane))
        return "4 doubles' mask";
    if (misses<Wide<LaneTypes<8>::Floats>::Mask>(lane))
        return "8 doubles' mask";
    if (misses<Wide<LaneTypes<16>::Floats>::Mask>(lane))
        return "16 doubles' mask";
    return nullptr;
}

LaneBuild this_build(const char* name)
{
    // The order must match LaneBuild's fields, and the name is kept as a bare pointer, so it must
    // outlive the build.
    return LaneBuild{name, math, vary, any_misses};
}

}  // namespace
}  // namespace velk_tests
