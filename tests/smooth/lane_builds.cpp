// Which lane builds this processor runs: those of the walkers it runs.
#include "lane_builds.h"

#include "flame_sampler.h"

namespace velk_tests {

std::vector<LaneBuild> lane_builds()
{
    std::vector<LaneBuild> builds = {sse2_lane_build()};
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

}  // namespace velk_tests
