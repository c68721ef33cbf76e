// The lane checks built for SSE2.
#define VELK_LANE_TARGET sse2
#include "lane_build_checks.h"

velk_tests::LaneBuild velk_tests::sse2_lane_build()
{
    return this_build("SSE2");
}
