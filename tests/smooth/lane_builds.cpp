// Which lane builds this processor runs (those of the walkers it runs), and
// their checks' results as the tests read them.
#include "lane_builds.h"

#include "flame_sampler.h"

namespace velk_tests {

// Chooses at run time which builds may run and wraps their pointer-based checks in vectors and
// strings. SSE2's goes in first and unconditionally, so the list is never empty and its front can
// serve as the reference. The wrappers size each result array beforehand, because the checks write
// through a bare pointer.
std::vector<LaneBuild> lane_builds()
{
    std::vector<LaneBuild> builds = {sse2_lane_build()};
    // The comparison relies on LanePath's order: an AVX-512 processor passes both tests and gets
    // all three builds.
    if (velk::widest_lane_path() >= velk::LanePath::avx2)
        builds.push_back(avx2_lane_build());
    if (velk::widest_lane_path() >= velk::LanePath::avx512)
        builds.push_back(avx512_lane_build());
    return builds;
}

std::string lane_build_names(const std::vector<LaneBuild>& builds)
{
    std::string names;
    for (const LaneBuild& build : builds)
        names += (names.empty() ? "" : ", ") + std::string(build.name);
    return names;
}

std::vector<float> lane_math(const LaneBuild& build, const std::vector<float>& arguments, int width)
{
    std::vector<float> results(4 * arguments.size());
    build.math(arguments.data(), arguments.size(), width, results.data());
    return results;
}

std::vector<float> lane_vary(const LaneBuild& build, const std::vector<VariationCase>& cases, int width)
{
    // Two floats a lane: 10 cases at width 4 need 80.
    std::vector<float> results(2 * std::size_t(width) * cases.size());
    build.vary(cases.data(), cases.size(), width, results.data());
    return results;
}

std::string any_misses(const LaneBuild& build)
{
    int lane = 0;
    const char* shape = build.any_misses(lane);
    if (!shape)
        return "";
    if (lane < 0)
        return std::string(shape) + ": a lane seen where none is set";
    return std::string(shape) + ": lane " + std::to_string(lane) + " alone not seen";
}

}  // namespace velk_tests
