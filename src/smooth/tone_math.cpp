// ln, e^x and x^y from IEEE additions, multiplications and one division.
#include "tone_math.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace velk {

namespace {

// ln 2 in two parts: the high part has 33 significant bits, so n times it is
// exact for every |n| below 2^20.
constexpr double kLn2High = 0x1.62e42fefp-1;
constexpr double kLn2Low = 0x1.473de6af278edp-34;
constexpr double kSqrtHalf = 0.7071067811865476;

// The polynomials are taken in pairs of terms (Estrin's scheme): the toning
// calls them for every lit pixel, and in Horner's form each of the terms
// waited on the one before.

// 2 atanh(s) − 2s = s · R(s²) with R(z) = 2z/3 + 2z²/5 + 2z³/7 + ...: eleven
// terms reach below 2^−56 of the log for |s| <= 0.1716 (s² <= 0.0295).
double atanh_tail(double z)
{
    constexpr double c[] = {2.0 / 3,  2.0 / 5,  2.0 / 7,  2.0 / 9,  2.0 / 11, 2.0 / 13,
                            2.0 / 15, 2.0 / 17, 2.0 / 19, 2.0 / 21, 2.0 / 23};
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double first = (c[0] + c[1] * z) + (c[2] + c[3] * z) * z2;
    const double second = (c[4] + c[5] * z) + (c[6] + c[7] * z) * z2;
    const double third = (c[8] + c[9] * z) + c[10] * z2;
    return ((first + second * z4) + third * (z4 * z4)) * z;
}

// e^r − 1 − r for |r| <= ln 2 / 2, Taylor to r^14: the next term is below 2^−60.
double expm1_tail(double r)
{
    constexpr double c[] = {1.0 / 2,       1.0 / 6,        1.0 / 24,        1.0 / 120,       1.0 / 720,
                            1.0 / 5040,    1.0 / 40320,    1.0 / 362880,    1.0 / 3628800,   1.0 / 39916800,
                            1.0 / 479001600, 1.0 / 6227020800, 1.0 / 87178291200}; // 1/2! to 1/14!
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double first = (c[0] + c[1] * r) + (c[2] + c[3] * r) * r2;
    const double second = (c[4] + c[5] * r) + (c[6] + c[7] * r) * r2;
    const double third = (c[8] + c[9] * r) + (c[10] + c[11] * r) * r2 + c[12] * r4;
    return ((first + second * r4) + third * (r4 * r4)) * r2;
}

std::uint64_t bits_of(double x)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

double from_bits(std::uint64_t bits)
{
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// 2^n for −1022 <= n <= 1023.
double power_of_two(int n)
{
    return from_bits(static_cast<std::uint64_t>(n + 1023) << 52);
}

}  // namespace

// x = m · 2^n with m in [√½, √2) and f = m − 1 exact; with s = f / (2 + f),
// ln m = 2 atanh(s) = f − (f²/2 − s · (f²/2 + R)), the small part apart.
double tone_log(double x)
{
    if (!(x > 0) || x == std::numeric_limits<double>::infinity())
        return x == 0 ? -std::numeric_limits<double>::infinity() : x < 0 ? std::numeric_limits<double>::quiet_NaN() : x;
    int n = 0;
    if (x < std::numeric_limits<double>::min()) { // subnormal: made normal, exactly
        x *= 0x1p54;
        n = -54;
    }
    const std::uint64_t bits = bits_of(x);
    n += static_cast<int>(bits >> 52) - 1023;
    double m = from_bits((bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1023} << 52); // in [1, 2)
    if (m >= 2 * kSqrtHalf) {
        m *= 0.5;
        n++;
    }
    const double f = m - 1;
    const double s = f / (2 + f);
    const double half_square = 0.5 * f * f;
    const double tail = s * (half_square + atanh_tail(s * s));
    return n * kLn2High - ((half_square - (tail + n * kLn2Low)) - f);
}

// e^x = 2^n · e^r with n the integer nearest x / ln 2 and r = x − n ln 2,
// taken off in two parts so the first is exact.
double tone_exp(double x)
{
    if (x != x)
        return x;
    if (x > 709.782712893384)
        return std::numeric_limits<double>::infinity();
    if (x < -745.2)
        return 0;
    constexpr double kRound = 0x1.8p52; // adding it rounds to a whole number
    const double n = (x * 1.4426950408889634 + kRound) - kRound;
    const double r = (x - n * kLn2High) - n * kLn2Low;
    const double near = 1 + (r + expm1_tail(r)); // in [0.7, 1.42]
    const int power = static_cast<int>(n);
    if (power > 1023)
        return near * power_of_two(power - 1) * 2; // near is below 1 there
    if (power >= -1021)
        return near * power_of_two(power); // exact
    return near * power_of_two(power + 54) * 0x1p-54; // one rounding, into the subnormals
}

double tone_pow(double x, double y)
{
    return tone_exp(y * tone_log(x));
}

}  // namespace velk
