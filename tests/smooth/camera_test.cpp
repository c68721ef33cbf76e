// The smooth render's camera: the fit on hand-made point sets, the same view
// on any thread count and walkers, and square pixels on any screen shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "flame_camera.h"
#include "quality_render.h"

namespace velk {
namespace {

struct Point {
    double x;
    double y;
};

// Counts a fixed set of points as the flame's walk would land them on the grid.
AxisCounter counting(std::vector<Point> points)
{
    return [points](Axis axis, Span span, std::vector<std::uint32_t>& counts) {
        const double cells = static_cast<double>(counts.size());
        for (const Point& point : points) {
            const double at = axis == Axis::x ? point.x : point.y;
            if (at < span.low || at > span.high)
                continue;
            const auto cell = static_cast<std::size_t>((at - span.low) / (span.high - span.low) * cells);
            counts[std::min(cell, counts.size() - 1)]++;
        }
    };
}

// `count` points spread evenly at random over the box.
std::vector<Point> cloud(std::size_t count, const DRECT& box, std::uint32_t seed)
{
    std::mt19937 random(seed);
    const auto unit = [&] { return static_cast<double>(random() >> 8) * 0x1.0p-24; };
    std::vector<Point> points(count);
    for (Point& point : points) {
        point.x = box.left + (box.right - box.left) * unit();
        point.y = box.top + (box.bottom - box.top) * unit();
    }
    return points;
}

double width_of(const DRECT& view)
{
    return view.right - view.left;
}

double height_of(const DRECT& view)
{
    return view.bottom - view.top;
}

// One flame unit is as many pixels across as down.
void expect_square_pixels(const DRECT& view, std::int32_t width, std::int32_t height)
{
    EXPECT_NEAR(width_of(view) / width, height_of(view) / height, 1e-12 * height_of(view) / height);
}

// A cloud in the corner of what the saver would show comes to the middle of
// the screen and fills its height, the limiting side, less the margin.
TEST(CameraFit, CentresACornerCloudAndScalesItUp)
{
    const DRECT corner{3.0, 3.5, -2.5, -2.0};
    const std::optional<DRECT> view = fit_points(counting(cloud(20000, corner, 1)), 640, 480);
    ASSERT_TRUE(view.has_value());
    expect_square_pixels(*view, 640, 480);
    EXPECT_NEAR((view->left + view->right) / 2, 3.25, 0.005);
    EXPECT_NEAR((view->top + view->bottom) / 2, -2.25, 0.005);
    EXPECT_NEAR(height_of(*view), 0.5 * 0.98 / kFitFill, 0.01); // the cloud less a hundredth at each end
}

// A hundredth of the points far out on every side leaves the box of the rest
// as it was; the points alone set it.
TEST(CameraFit, FarFlungPointsDoNotShrinkTheRest)
{
    const DRECT disc{-1, 1, -1, 1};
    std::vector<Point> points = cloud(19800, disc, 2);
    const std::optional<DRECT> alone = fit_points(counting(points), 640, 480);
    std::mt19937 random(3);
    for (int i = 0; i < 200; i++) { // on a circle of radius 1000 about the cloud
        const double angle = static_cast<double>(random() >> 8) * 0x1.0p-24 * 6.283185307179586;
        points.push_back(Point{1000 * std::cos(angle), 1000 * std::sin(angle)});
    }
    const std::optional<DRECT> with_far = fit_points(counting(points), 640, 480);
    ASSERT_TRUE(alone && with_far);
    EXPECT_NEAR(height_of(*with_far), height_of(*alone), 0.02 * height_of(*alone));
    EXPECT_NEAR(with_far->left, alone->left, 0.02 * width_of(*alone));
    EXPECT_NEAR(with_far->top, alone->top, 0.02 * height_of(*alone));
}

struct ShapeCase {
    DRECT flame;
    std::int32_t width;
    std::int32_t height;
    bool tall; // whether the flame's height, not its width, sets the scale
};

// The side of the flame that is longer for the screen's shape fills the
// screen's side less the margin; the other fits inside.
TEST(CameraFit, FitsTheLimitingSideOfTheFlameOnAnyScreenShape)
{
    const ShapeCase cases[] = {
        {{-0.2, 0.2, -2, 2}, 1280, 480, true},   // tall flame, wide screen
        {{-2, 2, -0.2, 0.2}, 480, 640, false},   // wide flame, portrait screen
        {{-3, 3, -1, 1}, 640, 480, false},
        {{-1, 1, -1, 1}, 1, 1000, false},
        {{-1, 1, -1, 1}, 1000, 1, true},
    };
    for (const ShapeCase& c : cases) {
        const std::optional<DRECT> view = fit_points(counting(cloud(20000, c.flame, 4)), c.width, c.height);
        ASSERT_TRUE(view.has_value());
        expect_square_pixels(*view, c.width, c.height);
        const double filled = c.tall ? height_of(c.flame) / height_of(*view) : width_of(c.flame) / width_of(*view);
        const double other = c.tall ? width_of(c.flame) / width_of(*view) : height_of(c.flame) / height_of(*view);
        EXPECT_NEAR(filled, kFitFill, 0.02) << c.width << "x" << c.height;
        EXPECT_LE(other, filled + 1e-9) << c.width << "x" << c.height;
    }
}

// No point: no fit (the camera then takes the saver's view). One point: a
// box of the narrowest extent about it.
TEST(CameraFit, NoPointGivesNoFitAndOnePointTheNarrowestBox)
{
    EXPECT_FALSE(fit_points(counting({}), 640, 480).has_value());
    const std::optional<DRECT> dot = fit_points(counting(std::vector<Point>(1000, Point{0.25, -0.5})), 640, 480);
    ASSERT_TRUE(dot.has_value());
    EXPECT_GE(0.25, dot->left);
    EXPECT_LE(0.25, dot->right);
    EXPECT_GE(-0.5, dot->top);
    EXPECT_LE(-0.5, dot->bottom);
    EXPECT_NEAR(height_of(*dot), kMinFitExtent / kFitFill, 1e-12);
}

// The saver's view is shown whole, widened to the screen's shape about its centre.
TEST(CameraView, SaverViewWholeAtTheScreensShape)
{
    FlameSnapshot flame{};
    flame.view = DRECT{-1.6, 1.6, -1.2, 1.2};
    const DRECT wide = camera_view(flame, 1280, 480, render::ViewChoice::saver);
    EXPECT_DOUBLE_EQ(wide.top, -1.2);
    EXPECT_DOUBLE_EQ(wide.bottom, 1.2);
    EXPECT_DOUBLE_EQ(wide.left, -3.2);
    const DRECT portrait = camera_view(flame, 480, 640, render::ViewChoice::saver);
    EXPECT_DOUBLE_EQ(portrait.left, -1.6);
    EXPECT_DOUBLE_EQ(portrait.bottom, 2.1333333333333333);
}

// A flame of two slots, each a turn and then half linear, half spherical:
// r goes to (r + 1/r) / 2, so every point soon lies on the unit circle,
// its angle wandering with the turns.
FlameSnapshot ring_flame()
{
    FlameSnapshot flame{};
    const double angles[2] = {1.0, 2.5};
    for (int j = 0; j < 2; j++) {
        XFRM& slot = flame.slots[j];
        slot.c[0][0] = std::cos(angles[j]);
        slot.c[1][0] = -std::sin(angles[j]);
        slot.c[0][1] = std::sin(angles[j]);
        slot.c[1][1] = std::cos(angles[j]);
        slot.var[0] = 0.5;
        slot.var[2] = 0.5;
        slot.color = j;
    }
    for (int i = 0; i < 100; i++)
        flame.table[i] = i < 50 ? 0 : 1;
    flame.paletteindex = 2;
    flame.view = DRECT{-4, 4, -1.5, 1.5}; // the saver's view, not the ring's shape
    return flame;
}

struct LitBox {
    int columns;
    int rows;
};

// The columns and rows from the first to the last that hold a pixel of some light.
LitBox lit_box(const std::vector<std::uint32_t>& pixels, int width, int height)
{
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            if (std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) < 24)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    return LitBox{right - left + 1, bottom - top + 1};
}

// The ring is round on every screen shape, fitted or through the saver's view.
TEST(CameraSquarePixels, RingIsRoundOnEveryScreenShape)
{
    const std::int32_t sizes[][2] = {{640, 480}, {1280, 480}, {480, 640}};
    for (render::ViewChoice choice : {render::ViewChoice::fit, render::ViewChoice::saver}) {
        for (const auto& size : sizes) {
            render::AccumulationSettings quality;
            quality.samples_per_pixel = 10;
            quality.view = choice;
            render::QualityRenderer renderer(size[0], size[1], quality);
            const LitBox box = lit_box(renderer.render(ring_flame(), 1, 1), size[0], size[1]);
            EXPECT_GT(box.rows, std::min(size[0], size[1]) / 8) << size[0] << "x" << size[1];
            EXPECT_NEAR(box.columns, box.rows, 1) << size[0] << "x" << size[1] << " view " << int(choice);
        }
    }
}

// The fitted view is the same whatever the thread count and the walkers.
TEST(CameraFit, SameViewOnAnyThreadCountAndWalkers)
{
    FlameSnapshot flame = ring_flame();
    flame.slots[1].var[3] = 0.2; // a swirl: a flame the fit must walk, not a circle
    DRECT first{};
    bool have_first = false;
    for (LanePath path : {LanePath::sse2, LanePath::avx2, LanePath::avx512}) {
        set_lane_path(path);
        for (std::int32_t threads = 1; threads <= 3; threads++) {
            render::AccumulationSettings quality;
            quality.samples_per_pixel = 100; // six chunks: up to three threads at work
            quality.threads = threads;
            render::QualityRenderer renderer(320, 180, quality);
            renderer.start(flame, 1, 1);
            if (!have_first) {
                first = renderer.view();
                have_first = true;
            }
            EXPECT_EQ(std::memcmp(&renderer.view(), &first, sizeof first), 0)
                << lane_path_name(lane_path()) << " on " << threads << " threads";
        }
    }
    set_lane_path(widest_lane_path());
}

}  // namespace
}  // namespace velk
