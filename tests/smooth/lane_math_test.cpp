// The renderer's own sine, cosine, arctangent and square root (in single
// precision), and its toning's logarithm, exponential and power (in double),
// against the C library: within 2 ULP on hard arguments and dense sweeps (the
// power within its stated bound), and the walk's functions give the same bits
// in every lane width on every instruction set the processor has.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "lane_builds.h"
#include "lane_math.h"
#include "tone_math.h"

namespace {

using velk::LaneTypes;
using velk_tests::LaneBuild;
using velk_tests::lane_build_names;
using velk_tests::lane_builds;

constexpr double kMaxUlps = 2;
constexpr double kPi = 3.141592653589793;

// The number of doubles from a to b: 0 for the same value (or both NaN).
double ulps_between(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b) ? 0 : std::numeric_limits<double>::infinity();
    const auto ordered = [](double v) {
        std::int64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return bits < 0 ? -(bits & INT64_MAX) : bits;
    };
    return std::fabs(double(ordered(a) - ordered(b)));
}

// How far the float a lies from the exact value (the C library's double), in
// steps of the float nearest it: 0.5 at most for a correctly rounded float.
double float_ulps_from(float a, double exact)
{
    if (std::isnan(a) || std::isnan(exact))
        return std::isnan(a) && std::isnan(exact) ? 0 : std::numeric_limits<double>::infinity();
    const float nearest = std::fabs(static_cast<float>(exact));
    const double step = double(std::nextafter(nearest, HUGE_VALF)) - double(nearest);
    return std::fabs(double(a) - exact) / step;
}

using Four = LaneTypes<4>::Floats;

float sin1(float x)
{
    return velk::lane_sin(Four{x, 0, 0, 0})[0];
}

float cos1(float x)
{
    return velk::lane_cos(Four{x, 0, 0, 0})[0];
}

float atan2_1(float y, float x)
{
    return velk::lane_atan2(Four{y, 1, 1, 1}, Four{x, 1, 1, 1})[0];
}

// Zeros, the smallest floats, the ends of the fast reduction (|x| < 8192) and
// of the reduction (2^50), the floats nearest multiples of π/2 and their
// neighbours, small and large.
std::vector<float> hard_angles()
{
    std::vector<float> angles = {0.0f, -0.0f, 1e-45f, -1e-45f, 1e-38f, 1e-30f, 1e-10f, -1e-10f, 2e-10f, 1e-8f, 0.5f,
                                 0.78539816f, std::nextafter(0.78539816f, 1.0f), 8191.999f, 8192.0f, -8192.0f, 1e6f,
                                 -1e6f, 2e12f, 1e13f, 1e14f, std::nextafter(1125899906842624.0f, 0.0f)};
    for (int k = -64; k <= 64; k++) {
        const float multiple = static_cast<float>(k * (kPi / 2));
        angles.insert(angles.end(), {multiple, std::nextafter(multiple, 1e30f), std::nextafter(multiple, -1e30f)});
    }
    for (double k : {3e3, 5215.0, 1e5, 1e9, 3e12, 7e14}) {
        const float multiple = static_cast<float>(std::nearbyint(k) * (kPi / 2));
        angles.insert(angles.end(), {multiple, std::nextafter(multiple, 1e30f), std::nextafter(multiple, -1e30f)});
    }
    return angles;
}

// Magnitudes from 2^-60 to 2^49 and a dense run around the first turns.
std::vector<float> swept_angles()
{
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<float> angles;
    for (int i = 0; i < 200000; i++)
        angles.push_back(static_cast<float>(std::ldexp(unit(random), i % 110 - 60)));
    for (int i = 0; i < 200000; i++)
        angles.push_back(static_cast<float>(unit(random) * 20));
    return angles;
}

TEST(LaneMath, SineAndCosineWithinTwoUlpOnHardAndSweptArguments)
{
    for (const std::vector<float>& angles : {hard_angles(), swept_angles()}) {
        for (float x : angles) {
            ASSERT_LE(float_ulps_from(sin1(x), std::sin(double(x))), kMaxUlps) << "sin " << x;
            ASSERT_LE(float_ulps_from(cos1(x), std::cos(double(x))), kMaxUlps) << "cos " << x;
        }
    }
}

TEST(LaneMath, SineKeepsTheSignOfZeroAndRefusesWhatItCannotReduce)
{
    EXPECT_TRUE(std::signbit(sin1(-0.0f)));
    EXPECT_FALSE(std::signbit(sin1(0.0f)));
    EXPECT_EQ(cos1(-0.0f), 1.0f);
    for (float x : {1125899906842624.0f, -1e30f, HUGE_VALF, -HUGE_VALF, std::nanf("")}) {
        EXPECT_TRUE(std::isnan(sin1(x))) << x;
        EXPECT_TRUE(std::isnan(cos1(x))) << x;
    }
}

TEST(LaneMath, ArctangentWithinTwoUlpOnHardAndSweptArguments)
{
    const float b = 0.41421357f; // tan(π/8), where the reduction changes
    struct Case {
        float y, x;
    };
    std::vector<Case> cases = {
        {0.0f, 0.0f}, {-0.0f, 0.0f}, {0.0f, -0.0f}, {-0.0f, -0.0f}, {0.0f, 1.0f}, {-0.0f, -1.0f}, {1.0f, 0.0f},
        {-1.0f, -0.0f}, {1e-10f, 1e-10f}, {-1e-10f, 1e-10f}, {2e-10f, 0.0f}, {0.0f, -2e-10f}, {2e-10f, -2e-10f},
        {-2e-10f, 1e-10f}, {1e-45f, 1.0f}, {1.0f, 1e-45f}, {1e-38f, -1e-38f}, {1e38f, 3e37f}, {-1e38f, -1e-38f},
        {1.0f, 1.0f}, {-1.0f, 1.0f}, {b, 1.0f}, {std::nextafter(b, 1.0f), 1.0f}, {std::nextafter(b, 0.0f), -1.0f},
        {1.0f, b}, {-1.0f, -b}, {b, -1.0f},
    };
    std::mt19937_64 random(14);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 300000; i++) {
        const float y = static_cast<float>(std::ldexp(unit(random), i % 60 - 30));
        const float x = static_cast<float>(i % 3 ? std::ldexp(unit(random), i % 50 - 25) : y * (b + unit(random) * 1e-3));
        cases.push_back({y, x});
    }
    for (const Case& c : cases)
        ASSERT_LE(float_ulps_from(atan2_1(c.y, c.x), std::atan2(double(c.y), double(c.x))), kMaxUlps)
            << c.y << ", " << c.x;
}

TEST(LaneMath, SquareRootIsExact)
{
    for (float x : {0.0f, -0.0f, 1e-45f, 2.0f, 3e-20f, 1e38f, 0.5f})
        EXPECT_EQ(velk::lane_sqrt(Four{x, x, x, x})[1], std::sqrt(x)) << x;
    EXPECT_TRUE(std::isnan(velk::lane_sqrt(Four{-1.0f, 0, 0, 0})[0]));
}

// Every function over the sweep on vectors of 4, 8 and 16 lanes, in each
// instruction set's build the processor runs: the same bits as SSE2's 4 lanes.
TEST(LaneMath, EveryLaneWidthOnEveryInstructionSetGivesTheSameBits)
{
    std::vector<float> arguments = swept_angles();
    const std::vector<float> hard = hard_angles();
    arguments.insert(arguments.begin(), hard.begin(), hard.end());
    arguments.resize(arguments.size() / 16 * 16);
    const std::vector<LaneBuild> builds = lane_builds();
    std::printf("lane math compared on %s\n", lane_build_names(builds).c_str());
    const std::vector<float> expected = velk_tests::lane_math(builds.front(), arguments, 4);
    ASSERT_EQ(expected.size(), 4 * arguments.size());
    for (const LaneBuild& build : builds)
        for (int width : {4, 8, 16}) {
            const std::vector<float> results = velk_tests::lane_math(build, arguments, width);
            ASSERT_EQ(results.size(), expected.size()) << build.name << ", " << width << " lanes";
            EXPECT_EQ(std::memcmp(results.data(), expected.data(), expected.size() * sizeof(float)), 0)
                << build.name << ", " << width << " lanes";
        }
}

// A lane mask is taken as set where any lane is, whichever lane, in every
// build: the walkers restart escaped points and take the slow reduction by it.
TEST(LaneMath, AnySeesEachLaneOnEveryInstructionSet)
{
    const std::vector<LaneBuild> builds = lane_builds();
    std::printf("any() checked on %s\n", lane_build_names(builds).c_str());
    for (const LaneBuild& build : builds)
        EXPECT_EQ(velk_tests::any_misses(build), "") << build.name;
}

// Logarithms of every binade, the subnormals among them, and a dense run
// close to 1, where ln x is small and its bits all count.
TEST(ToneMath, LogarithmWithinTwoUlpOnHardAndSweptArguments)
{
    std::vector<double> arguments = {5e-324, 1e-310, 2.2250738585072014e-308, 0.5, std::nextafter(1.0, 0.0), 1.0,
                                     std::nextafter(1.0, 2.0), 0.7071067811865476, 1.4142135623730951, 2.0, 1e300,
                                     1.7976931348623157e308};
    std::mt19937_64 random(15);
    std::uniform_real_distribution<double> unit(0.5, 1);
    for (int i = 0; i < 300000; i++) {
        arguments.push_back(std::ldexp(unit(random), i % 2098 - 1072));
        arguments.push_back(1 + (unit(random) - 0.75) * 1e-3);
    }
    for (double x : arguments)
        ASSERT_LE(ulps_between(velk::tone_log(x), std::log(x)), kMaxUlps) << x;
}

// Across the whole range, its ends where the result overflows or fades into
// the subnormals among them.
TEST(ToneMath, ExponentialWithinTwoUlpOnHardAndSweptArguments)
{
    std::vector<double> arguments = {0.0, -0.0, 1e-300, -1e-20, 0.34657359027997264, -0.34657359027997264, 1.0, -1.0,
                                     709.78, 709.782712893384, -708.39, -708.4, -720.5, -744.0, -745.1};
    std::mt19937_64 random(16);
    std::uniform_real_distribution<double> range(-745, 709.78);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 300000; i++)
        arguments.insert(arguments.end(), {range(random), unit(random)});
    for (double x : arguments)
        ASSERT_LE(ulps_between(velk::tone_exp(x), std::exp(x)), kMaxUlps) << x;
}

// Zeros, infinities, NaN, negative numbers and the ends of the exponential's
// range: the C library's answer, infinities and NaN alike.
TEST(ToneMath, LogarithmAndExponentialAtTheEdges)
{
    for (double x : {0.0, -0.0, HUGE_VAL, -HUGE_VAL, std::nan(""), -1.0, -5e-324, 709.79, 1e10, -745.2, -1e10}) {
        EXPECT_LE(ulps_between(velk::tone_log(x), std::log(x)), kMaxUlps) << "log " << x;
        EXPECT_LE(ulps_between(velk::tone_exp(x), std::exp(x)), kMaxUlps) << "exp " << x;
    }
}

// The toning raises lights of 0 to about 1 to 1 / gamma and exposures to
// gamma, gamma 0.1 to 10: x^y is e^(y ln x), and the error of y ln x grows
// with it, within 2 + 2 |y ln x| ULP.
TEST(ToneMath, PowerWithinItsBound)
{
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 300000; i++) {
        const double x = i % 2 ? unit(random) * 4 : std::ldexp(unit(random), -(i % 60));
        const double y = 0.1 + unit(random) * 9.9;
        const double bound = 2 + 2 * std::fabs(y * std::log(x));
        ASSERT_LE(ulps_between(velk::tone_pow(x, y), std::pow(x, y)), bound) << x << " ^ " << y;
        ASSERT_LE(ulps_between(velk::tone_pow(x, 1 / y), std::pow(x, 1 / y)), 2 + 2 * std::fabs(std::log(x) / y));
    }
    EXPECT_EQ(velk::tone_pow(0.0, 0.45), 0.0);
    EXPECT_EQ(velk::tone_pow(1.0, 10.0), 1.0);
}

}  // namespace
