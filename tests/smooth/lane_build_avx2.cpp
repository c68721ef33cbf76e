// The lane checks built for AVX2.
#define VELK_LANE_TARGET avx2
#include "lane_build_checks.h"

velk_tests::LaneBuild velk_tests::avx2_lane_build()
{
    return this_build("AVX2");
}
