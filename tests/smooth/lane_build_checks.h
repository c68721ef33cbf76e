// The body of one instruction set's lane build (see lane_builds.h): included
// once by each of lane_build_sse2.cpp, lane_build_avx2.cpp and
// lane_build_avx512.cpp after naming its target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lane_builds.h"
#include "lane_variations.h"

namespace velk_tests {
namespace {

template <int n>
std::vector<float> math_in_lanes(const std::vector<float>& arguments)
{
    using V = typename velk::LaneTypes<n>::Floats;
    std::vector<float> results;
    for (std::size_t first = 0; first + n <= arguments.size(); first += n) {
        V x, y;
        for (int i = 0; i < n; i++) {
            x[i] = arguments[first + std::size_t(i)];
            y[i] = arguments[arguments.size() - 1 - first - std::size_t(i)];
        }
        V sine, cosine;
        velk::lane_sincos(x, sine, cosine);
        const V angle = velk::lane_atan2(y, x);
        const V root = velk::lane_sqrt(x * x);
        for (int i = 0; i < n; i++)
            results.insert(results.end(), {sine[i], cosine[i], angle[i], root[i]});
    }
    return results;
}

std::vector<float> math(const std::vector<float>& arguments, int width)
{
    if (width == 4)
        return math_in_lanes<4>(arguments);
    if (width == 8)
        return math_in_lanes<8>(arguments);
    return math_in_lanes<16>(arguments);
}

template <int n>
std::vector<float> vary_in_lanes(const std::vector<VariationCase>& cases)
{
    using V = typename velk::LaneTypes<n>::Floats;
    std::vector<float> results;
    for (std::size_t first = 0; first < cases.size(); first++) {
        V tx, ty;
        for (int lane = 0; lane < n; lane++) {
            const VariationCase& other = cases[(first + std::size_t(lane)) % cases.size()];
            tx[lane] = static_cast<float>(other.tx);
            ty[lane] = static_cast<float>(other.ty);
        }
        V nx, ny;
        velk::lane_vary(cases[first].k, tx, ty, nx, ny);
        for (int lane = 0; lane < n; lane++)
            results.insert(results.end(), {nx[lane], ny[lane]});
    }
    return results;
}

std::vector<float> vary(const std::vector<VariationCase>& cases, int width)
{
    if (width == 4)
        return vary_in_lanes<4>(cases);
    if (width == 8)
        return vary_in_lanes<8>(cases);
    return vary_in_lanes<16>(cases);
}

// "" if any() is false on the empty mask of type M and true with each lane
// alone set, else what it got wrong.
template <class M>
std::string misses(const char* shape)
{
    constexpr int lanes = int(sizeof(M) / sizeof(M{}[0]));
    if (velk::lane_detail::any(M{}))
        return std::string(shape) + ": a lane seen where none is set";
    for (int lane = 0; lane < lanes; lane++) {
        M mask{};
        mask[lane] = -1;
        if (!velk::lane_detail::any(mask))
            return std::string(shape) + ": lane " + std::to_string(lane) + " alone not seen";
    }
    return "";
}

std::string any_misses()
{
    typedef std::int64_t Two __attribute__((vector_size(16)));
    const std::string found[] = {
        misses<velk::LaneTypes<4>::Mask>("4 floats' mask"),
        misses<velk::LaneTypes<8>::Mask>("8 floats' mask"),
        misses<velk::LaneTypes<16>::Mask>("16 floats' mask"),
        misses<Two>("2 doubles' mask"),
        misses<velk::lane_detail::Wide<velk::LaneTypes<4>::Floats>::Mask>("4 doubles' mask"),
        misses<velk::lane_detail::Wide<velk::LaneTypes<8>::Floats>::Mask>("8 doubles' mask"),
        misses<velk::lane_detail::Wide<velk::LaneTypes<16>::Floats>::Mask>("16 doubles' mask"),
    };
    for (const std::string& miss : found)
        if (!miss.empty())
            return miss;
    return "";
}

LaneBuild this_build(const char* name)
{
    return LaneBuild{name, math, vary, any_misses};
}

}  // namespace
}  // namespace velk_tests
