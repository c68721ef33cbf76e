// The smooth renderer's walkers against the screen saver: the variations on
// lanes, in single precision, give the pass's values on the hand-worked
// table, lane by lane, in each instruction set's build the processor runs.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "VelkFlameSS.h"
#include "lane_builds.h"
#include "memory_window.h"
#include "variation_cases.h"

namespace {

using namespace velk;
using velk_tests::LaneBuild;
using velk_tests::VariationCase;

// The first point the screen saver's pass computes from one slot of variation
// k at weight 1 whose affine map sends every point to (tx, ty).
std::array<double, 2> pass_value(int k, double tx, double ty)
{
    static MemoryWindow window(80, 60);
    initialize();
    for (XFRM& slot : x)
        slot = XFRM{};
    g_hWnd = &window;
    xres = 80;
    yres = 60;
    paletteindex = 0;
    x[0].density = 1.0;
    x[0].var[k] = 1.0;
    x[0].c[2][0] = tx;
    x[0].c[2][1] = ty;
    p.scale = 1.0;
    p.center[0] = 0.0;
    p.center[1] = 0.0;
    p.iter = 1;
    firstimage = 1;
    std::array<double, 2> first{std::nan(""), std::nan("")};
    flame_observed(
        0,
        [](const double point[3], void* context) {
            auto* seen = static_cast<std::array<double, 2>*>(context);
            if (std::isnan((*seen)[0]))
                *seen = {point[0], point[1]};
        },
        &first);
    return first;
}

// 2 ULP of a float at the point's own scale, the largest of |tx|, |ty| and
// the value: the point is rounded to floats and a variation rounds a few
// times besides its functions' own error.
double allowance(const VariationCase& c, double value)
{
    const float scale = static_cast<float>(std::max({std::fabs(c.tx), std::fabs(c.ty), std::fabs(value), 1e-30}));
    return 2 * double(std::nextafter(scale, HUGE_VALF) - scale);
}

// The table through one build's lane_vary on vectors of `width` lanes, case
// i in lane 0 beside the next cases: by hand and as the saver's pass, and
// every lane the same bits as in `reference` (SSE2's at that width).
void check_lanes(const LaneBuild& build, int width, const std::vector<VariationCase>& cases,
                 const std::vector<std::array<double, 2>>& pass, const std::vector<float>& reference)
{
    const std::vector<float> values = velk_tests::lane_vary(build, cases, width);
    ASSERT_EQ(values.size(), cases.size() * std::size_t(width) * 2);
    for (std::size_t first = 0; first < cases.size(); first++) {
        const VariationCase& c = cases[first];
        const float nx = values[first * std::size_t(width) * 2];
        const float ny = values[first * std::size_t(width) * 2 + 1];
        const std::array<double, 2>& saver = pass[first];
        const auto where = [&] {
            return ::testing::Message() << build.name << ", " << width << " lanes, variation " << c.k << " at "
                                        << c.tx << ", " << c.ty;
        };
        EXPECT_NEAR(nx, c.nx, std::max(c.tolerance, allowance(c, c.nx))) << where();
        EXPECT_NEAR(ny, c.ny, std::max(c.tolerance, allowance(c, c.ny))) << where();
        EXPECT_NEAR(nx, saver[0], allowance(c, saver[0])) << where() << ": the saver's x";
        EXPECT_NEAR(ny, saver[1], allowance(c, saver[1])) << where() << ": the saver's y";
    }
    ASSERT_EQ(values.size(), reference.size());
    EXPECT_EQ(std::memcmp(values.data(), reference.data(), values.size() * sizeof(float)), 0)
        << build.name << ", " << width << " lanes: not SSE2's bits";
}

TEST(WalkStep, VariationsMatchTheSaversPassLaneByLaneOnEveryInstructionSet)
{
    const std::vector<VariationCase> cases = velk_tests::variation_cases();
    std::vector<std::array<double, 2>> pass;
    for (const VariationCase& c : cases)
        pass.push_back(pass_value(c.k, c.tx, c.ty));
    const std::vector<LaneBuild> builds = velk_tests::lane_builds();
    std::printf("the variations checked on %s\n", velk_tests::lane_build_names(builds).c_str());
    for (int width : {4, 8, 16}) {
        const std::vector<float> reference = velk_tests::lane_vary(builds.front(), cases, width);
        for (const LaneBuild& build : builds)
            check_lanes(build, width, cases, pass, reference);
    }
}

}  // namespace
