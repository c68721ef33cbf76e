// The pass renderer: selection table, view, variations, plotting, copies and
// whole images pinned by hash.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "VelkFlameSS.h"
#include "memory_window.h"
#include "renderer_detail.h"
#include "variation_cases.h"

namespace {

using namespace velk;

constexpr std::int32_t kWidth = 80;
constexpr std::int32_t kHeight = 60;

class Renderer : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (XFRM& slot : x)
            slot = XFRM{};
        initialize();
        firstimage = 1;
        paletteindex = 0;
        xres = kWidth;
        yres = kHeight;
        g_hWnd = &window;
        velk::srand(2026);
    }

    // One linear slot that sends every point to (px, py) with the given colour,
    // viewed over x −4 … 4, y −3 … 3.
    void fixed_point_flame(double px, double py, double colour, std::int32_t iter)
    {
        x[1].density = 0.0;
        x[0] = XFRM{};
        x[0].density = 1.0;
        x[0].var[0] = 1.0;
        x[0].c[2][0] = px;
        x[0].c[2][1] = py;
        x[0].color = colour;
        p.scale = 1.0;
        p.center[0] = 0.0;
        p.center[1] = 0.0;
        p.iter = iter;
    }

    // One slot of variation k at weight 1 whose affine map sends every point
    // to (tx, ty); returns the first point the renderer computes from it.
    std::array<double, 3> vary_once(int k, double tx, double ty)
    {
        fixed_point_flame(tx, ty, 0.0, 1);
        x[0].var[0] = 0.0;
        x[0].var[k] = 1.0;
        firstimage = 1;
        return observe_pass(0).front();
    }

    // Runs a pass and returns every point it computed.
    std::vector<std::array<double, 3>> observe_pass(std::uint32_t iter)
    {
        std::vector<std::array<double, 3>> points;
        flame_observed(
            iter,
            [](const double point[3], void* context) {
                static_cast<std::vector<std::array<double, 3>>*>(context)->push_back({point[0], point[1], point[2]});
            },
            &points);
        return points;
    }

    std::uint32_t packed(int index, int slot) const
    {
        const std::uint8_t* rgb = palette[index][slot];
        return std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
    }

    MemoryWindow window{kWidth, kHeight};
};

TEST_F(Renderer, SelectionTableSharesByDensity)
{
    struct Case {
        int slots;
        std::vector<int> share;
    };
    const Case cases[] = {
        {2, {50, 50}},
        {3, {34, 33, 33}},
        {4, {25, 25, 25, 25}},
        {5, {20, 20, 20, 20, 20}},
        {6, {17, 17, 16, 17, 17, 16}},
    };
    for (const Case& c : cases) {
        for (int j = 0; j < kSlots; j++)
            x[j].density = j < c.slots ? 1.0 / c.slots : 0.0;
        renderer::build_selection_table();
        std::vector<int> share(c.slots, 0);
        for (int k = 0; k < 100; k++) {
            ASSERT_LT(renderer::xform_distrib[k], c.slots);
            if (k > 0) {
                ASSERT_LE(renderer::xform_distrib[k - 1], renderer::xform_distrib[k]) << "slots in order";
            }
            share[renderer::xform_distrib[k]]++;
        }
        EXPECT_EQ(share, c.share) << c.slots << " slots";
    }
}

TEST_F(Renderer, PresetTableAndView)
{
    p.iter = 1;
    flame(0);
    for (int k = 0; k < 100; k++)
        EXPECT_EQ(renderer::xform_distrib[k], k < 50 ? 0 : 1) << k;
    EXPECT_NEAR(bounds.left, -0.767795, 1e-6);
    EXPECT_NEAR(bounds.right, 1.011823, 1e-6);
    EXPECT_NEAR(bounds.top, -0.608949, 1e-6);
    EXPECT_NEAR(bounds.bottom, 0.725765, 1e-6);
    EXPECT_EQ(firstimage, 0);
    EXPECT_EQ(paletteindex, 0);
}

TEST_F(Renderer, VariationsAtHandWorkedPoints)
{
    for (const velk_tests::VariationCase& c : velk_tests::variation_cases()) {
        const auto point = vary_once(c.k, c.tx, c.ty);
        EXPECT_NEAR(point[0], c.nx, c.tolerance) << "variation " << c.k << " at " << c.tx << ", " << c.ty;
        EXPECT_NEAR(point[1], c.ny, c.tolerance) << "variation " << c.k << " at " << c.tx << ", " << c.ty;
    }
}

TEST_F(Renderer, StartPointDrawsXThenYThenColour)
{
    // The identity map shows the start point as the first computed point; its
    // colour coordinate is halved on the way (the slot's colour is 0).
    fixed_point_flame(0.0, 0.0, 0.0, 1);
    x[0].c[0][0] = 1.0;
    x[0].c[1][1] = 1.0;
    velk::srand(777);
    const double start_x = velkrandom11();
    const double start_y = velkrandom11();
    const double start_colour = velkrandom01();
    velk::srand(777);
    const auto first = observe_pass(0).front();
    EXPECT_EQ(first[0], start_x);
    EXPECT_EQ(first[1], start_y);
    EXPECT_EQ(first[2], start_colour * 0.5);
}

TEST_F(Renderer, EdgesOfTheViewLandInTheEdgePixels)
{
    struct Case {
        double px, py;
        int column, row;
    };
    const Case cases[] = {
        {4.0, 0.0, kWidth - 1, kHeight / 2},
        {-4.0, 0.0, 0, kHeight / 2},
        {0.0, 3.0, kWidth / 2, kHeight - 1},
        {0.0, -3.0, kWidth / 2, 0},
        {4.0, 3.0, kWidth - 1, kHeight - 1},
    };
    for (const Case& c : cases) {
        window.clear();
        fixed_point_flame(c.px, c.py, 1.0, 100);
        paletteindex = 4; // white at the top
        firstimage = 1;
        flame(0);
        int lit = 0;
        for (std::uint32_t pixel : window.pixels())
            lit += pixel != 0;
        EXPECT_EQ(lit, 1) << c.px << ", " << c.py;
        EXPECT_EQ(window.at(c.column, c.row), packed(4, 255)) << c.px << ", " << c.py;
    }
}

TEST_F(Renderer, ColourCoordinateZeroIsBlack)
{
    // On a white back buffer the plotted pixel is the one black pixel.
    std::uint32_t* pixels = window.obtain();
    std::fill(pixels, pixels + kWidth * kHeight, 0xFFFFFFu);
    fixed_point_flame(1.0, 1.0, 0.0, 100);
    paletteindex = 4;
    flame(0);
    int black = 0;
    for (std::uint32_t pixel : window.pixels())
        black += pixel == 0;
    EXPECT_EQ(black, 1);
    EXPECT_EQ(window.at(kWidth / 2 + kWidth / 8, kHeight / 2 + kHeight / 6), 0u);
}

TEST_F(Renderer, WarmUpPlotsNothing)
{
    // A point reflected through the origin at every step alternates between two
    // pixels; pass 0 of one plotted iteration runs 51 steps, so only the
    // reflection of the start point may be lit, not the start point's side.
    fixed_point_flame(0.0, 0.0, 1.0, 1);
    x[0].c[0][0] = -1.0;
    x[0].c[1][1] = -1.0;
    paletteindex = 4;
    const auto points = observe_pass(0);
    ASSERT_EQ(points.size(), 51u);
    ASSERT_GT(std::fabs(points[49][0] - points[50][0]) + std::fabs(points[49][1] - points[50][1]), 0.5);
    int lit = 0;
    for (std::uint32_t pixel : window.pixels())
        lit += pixel != 0;
    EXPECT_EQ(lit, 1);
    const auto column = static_cast<std::int32_t>((points[50][0] + 4) * kWidth / 8);
    const auto row = static_cast<std::int32_t>((points[50][1] + 3) * kHeight / 6);
    EXPECT_NE(window.at(column, row), 0u);
}

TEST_F(Renderer, ScreenWithoutPixelsIsNeverDrawnInto)
{
    // A screen of zero width or height has no buffer to store into; the pass
    // still runs its iterations, so the flames that follow stay the same.
    struct Case {
        std::int32_t width, height;
    };
    const Case cases[] = {{0, 0}, {0, kHeight}, {kWidth, 0}, {-1, kHeight}};
    for (const Case& c : cases) {
        std::int32_t next[2];
        for (int run = 0; run < 2; run++) {
            MemoryWindow screen(run == 0 ? kWidth : std::max(c.width, 0), run == 0 ? kHeight : c.height);
            xres = run == 0 ? kWidth : c.width;
            yres = run == 0 ? kHeight : c.height;
            g_hWnd = &screen;
            initialize();
            firstimage = 1;
            velk::srand(5);
            flame(0);
            flame(1);
            next[run] = _lrand();
            if (run == 1) {
                EXPECT_EQ(screen.copies(), 0) << c.width << " x " << c.height;
            }
        }
        EXPECT_EQ(next[1], next[0]) << c.width << " x " << c.height;
    }
}

TEST(RendererDeathTest, SelectionTableNeedsAPositiveDensitySum)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            for (XFRM& slot : x)
                slot.density = 0.0;
            renderer::build_selection_table();
        },
        "");
}

TEST_F(Renderer, CopiesAtEvery8192ndPlottedIterationAndTheLast)
{
    struct Case {
        std::int32_t iter;
        double px;
        long copies;
    };
    const Case cases[] = {
        {1, 1.0, 1},        // i = 0 is also the last
        {8192, 1.0, 2},     // 0 and 8191
        {8193, 1.0, 2},     // 0 and 8192, which is the last
        {100000, 1.0, 14},  // 0, 8192, …, 98304 and 99999
        {100000, 5.0, 0},   // outside the view: nothing plotted, nothing copied
    };
    for (const Case& c : cases) {
        MemoryWindow fresh(kWidth, kHeight);
        g_hWnd = &fresh;
        fixed_point_flame(c.px, 0.5, 1.0, c.iter);
        firstimage = 1;
        flame(0);
        EXPECT_EQ(fresh.copies(), c.copies) << "pass 0, iter " << c.iter;
        flame(1);
        EXPECT_EQ(fresh.copies(), 2 * c.copies) << "pass 1, iter " << c.iter;
    }
}

TEST_F(Renderer, FirstPassWarmsUpFiftyIterations)
{
    fixed_point_flame(1.0, 0.5, 1.0, 1000);
    EXPECT_EQ(observe_pass(0).size(), 1050u);
    EXPECT_EQ(observe_pass(1).size(), 1000u);
}

TEST_F(Renderer, PointCarriesFromPassToPass)
{
    // Halving map: the first point of pass 1 is exactly half the last of pass 0.
    fixed_point_flame(0.0, 0.0, 1.0, 10);
    x[0].c[0][0] = 0.5;
    x[0].c[1][1] = 0.5;
    const auto last = observe_pass(0).back();
    EXPECT_EQ(renderer::tpoint[0], last[0]);
    EXPECT_EQ(renderer::tpoint[1], last[1]);
    EXPECT_EQ(renderer::tpoint[2], last[2]);
    const auto next = observe_pass(1).front();
    EXPECT_EQ(next[0], last[0] * 0.5);
    EXPECT_EQ(next[1], last[1] * 0.5);
    EXPECT_EQ(next[2], (last[2] + 1.0) * 0.5);
}

TEST_F(Renderer, EscapedPointEndsEveryLaterPassWithoutDrawing)
{
    // Doubling sends any start point past 1e6 within about 25 iterations.
    fixed_point_flame(0.0, 0.0, 1.0, 100000);
    x[0].c[0][0] = 2.0;
    x[0].c[1][1] = 2.0;
    velk::srand(31);
    const auto first = observe_pass(0);
    ASSERT_LT(first.size(), 100u);
    const std::int32_t after_pass0 = _lrand();

    velk::srand(31);
    firstimage = 1; // the same flame again, not a random one
    observe_pass(0);
    const long copies = window.copies();
    const auto pixels = window.pixels();
    for (std::uint32_t pass = 1; pass < 25; pass++)
        EXPECT_TRUE(observe_pass(pass).empty()) << "pass " << pass;
    EXPECT_EQ(window.copies(), copies);
    EXPECT_EQ(window.pixels(), pixels);
    EXPECT_EQ(_lrand(), after_pass0) << "later passes made a draw";
}

TEST_F(Renderer, ViewWiderThanTheBoxStillStopsBeforeTheDraw)
{
    // A point can be plotted outside the ±1e6 box when the view reaches past
    // it; the pass must still stop as the point leaves the box, whatever the view.
    struct Run {
        std::size_t points;
        std::int32_t next_draw;
    };
    auto run = [&](double scale) {
        fixed_point_flame(0.0, 0.0, 1.0, 100000);
        x[0].c[0][0] = 2.0;
        x[0].c[1][1] = 2.0;
        p.scale = scale;
        firstimage = 1;
        velk::srand(31);
        const std::size_t points = observe_pass(0).size() + observe_pass(1).size();
        return Run{points, _lrand()};
    };
    const Run narrow = run(1.0);
    const Run wide = run(1e-7);
    EXPECT_EQ(wide.points, narrow.points);
    EXPECT_EQ(wide.next_draw, narrow.next_draw);
}

TEST_F(Renderer, ObservedAndPlainPassesDrawAlike)
{
    // flame() and flame_observed() share one loop; the observer must change
    // nothing: same pixels, copies, carried point and generator state.
    for (std::uint32_t seed = 1; seed <= 12; seed++) {
        MemoryWindow plain(kWidth, kHeight), observed(kWidth, kHeight);
        double carried[2][3];
        std::int32_t next[2];
        for (int run = 0; run < 2; run++) {
            g_hWnd = run == 0 ? &plain : &observed;
            velk::srand(seed);
            firstimage = 0; // a random flame of this seed
            for (std::uint32_t pass = 0; pass < 25; pass++) {
                if (run == 0)
                    flame(pass);
                else
                    observe_pass(pass);
            }
            std::memcpy(carried[run], renderer::tpoint, sizeof renderer::tpoint);
            next[run] = _lrand();
        }
        EXPECT_EQ(plain.pixels(), observed.pixels()) << "seed " << seed;
        EXPECT_EQ(plain.copies(), observed.copies()) << "seed " << seed;
        EXPECT_EQ(std::memcmp(carried[0], carried[1], sizeof carried[0]), 0) << "seed " << seed;
        EXPECT_EQ(next[0], next[1]) << "seed " << seed;
    }
}

// FNV-1a over raw bytes: a change of one bit anywhere changes the hash.
struct Fnv {
    std::uint64_t h = 1469598103934665603ull;
    void add(const void* data, std::size_t n)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; i++)
            h = (h ^ bytes[i]) * 1099511628211ull;
    }
};

TEST_F(Renderer, WholeImagesArePinned)
{
    // The preset and the next seven images of seed 20261215, 25 passes each,
    // with every iteration's point hashed: catches a last-bit change that the
    // pixels may hide. They cover the linear-and-sinusoidal preset, flames
    // sharing one variation and flames mixing several.
    struct Image {
        std::uint64_t points, pixels;
        long copies;
    };
    const Image expected[] = {
        {0x6b009293380436aaull, 0xdf1e8f5ce97074eeull, 350},
        {0xf2f1e710958ec5f2ull, 0x97156c63be41f0a8ull, 340},
        {0xdbbc030d438c737eull, 0xf60139a870bdfbceull, 296},
        {0x3b805e9f50769e2bull, 0x0b79a617bddf3b52ull, 322},
        {0x5e575024fddca579ull, 0xe4b22337bab6f4e6ull, 330},
        {0x486421caffc8ab92ull, 0x7c419427d62625d0ull, 335},
        {0xe4b1e5f5d2a610c6ull, 0x4b66313d0e238783ull, 0}, // escapes: stays black
        {0x9fc813e78004a437ull, 0x0045e5f1f581fe80ull, 349},
    };
    velk::srand(20261215);
    for (const Image& want : expected) {
        MemoryWindow image(kWidth, kHeight);
        g_hWnd = &image;
        Fnv points;
        for (std::uint32_t pass = 0; pass < 25; pass++) {
            flame_observed(
                pass, [](const double point[3], void* hash) { static_cast<Fnv*>(hash)->add(point, 3 * sizeof(double)); },
                &points);
        }
        Fnv pixels;
        pixels.add(image.pixels().data(), image.pixels().size() * sizeof(std::uint32_t));
        char actual[80];
        std::snprintf(actual, sizeof actual, "{0x%016llxull, 0x%016llxull, %ld}",
                      static_cast<unsigned long long>(points.h), static_cast<unsigned long long>(pixels.h), image.copies());
        EXPECT_TRUE(points.h == want.points && pixels.h == want.pixels && image.copies() == want.copies)
            << "image " << (&want - expected) << " is now " << actual;
    }
}

}  // namespace
