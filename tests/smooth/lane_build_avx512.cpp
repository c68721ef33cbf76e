// The lane checks built for AVX-512.
#define VELK_LANE_TARGET avx512
#include "lane_build_checks.h"

velk_tests::LaneBuild velk_tests::avx512_lane_build()
{
    return this_build("AVX-512");
}
