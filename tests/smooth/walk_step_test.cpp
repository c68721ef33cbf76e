// The smooth renderer's walkers against the screen saver: the variations on
// lanes, in single precision, give the pass's values on the hand-worked
// table, lane by lane.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "VelkFlameSS.h"
#include "lane_variations.h"
#include "memory_window.h"
#include "variation_cases.h"

namespace {

using namespace velk;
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

// Runs the table through lane_vary, n cases at a time, case i in lane i mod n.
template <int n>
void check_lanes(const std::vector<VariationCase>& cases, const std::vector<std::array<double, 2>>& pass)
{
    using V = typename LaneTypes<n>::Floats;
    for (std::size_t first = 0; first < cases.size(); first++) {
        V tx, ty;
        for (int lane = 0; lane < n; lane++) { // the other lanes hold the next cases
            const VariationCase& other = cases[(first + std::size_t(lane)) % cases.size()];
            tx[lane] = static_cast<float>(other.tx);
            ty[lane] = static_cast<float>(other.ty);
        }
        const VariationCase& c = cases[first];
        V nx, ny;
        lane_vary(c.k, tx, ty, nx, ny);
        const std::array<double, 2>& saver = pass[first];
        const auto where = [&] {
            return ::testing::Message() << n << " lanes, variation " << c.k << " at " << c.tx << ", " << c.ty;
        };
        EXPECT_NEAR(nx[0], c.nx, std::max(c.tolerance, allowance(c, c.nx))) << where();
        EXPECT_NEAR(ny[0], c.ny, std::max(c.tolerance, allowance(c, c.ny))) << where();
        EXPECT_NEAR(nx[0], saver[0], allowance(c, saver[0])) << where() << ": the saver's x";
        EXPECT_NEAR(ny[0], saver[1], allowance(c, saver[1])) << where() << ": the saver's y";
    }
}

TEST(WalkStep, VariationsMatchTheSaversPassLaneByLane)
{
    const std::vector<VariationCase> cases = velk_tests::variation_cases();
    std::vector<std::array<double, 2>> pass;
    for (const VariationCase& c : cases)
        pass.push_back(pass_value(c.k, c.tx, c.ty));
    check_lanes<4>(cases, pass);
    check_lanes<8>(cases, pass);
    check_lanes<16>(cases, pass);
}

}  // namespace
