// ln, e^x and x^y from IEEE additions and multiplications and small tables.
#include "tone_math.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "tone_tables.h"

namespace velk {

namespace {

// ln 2 in two parts: the high part has 33 significant bits, so n times it is
// exact for every |n| below 2^20.
constexpr double kLn2High = 0x1.62e42fefp-1;
constexpr double kLn2Low = 0x1.473de6af278edp-34;

// The polynomials are taken in pairs of terms (Estrin's scheme): the toning
// calls them for every lit pixel, and in Horner's form each of the terms
// would wait on the one before.

// ln(1 + r) − r for |r| <= 0.006, to r^8: the next term is below 2^−62 of the log.
double log1p_tail(double r)
{
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double first = (-1.0 / 2 + 1.0 / 3 * r) + (-1.0 / 4 + 1.0 / 5 * r) * r2;
    const double second = (-1.0 / 6 + 1.0 / 7 * r) + -1.0 / 8 * r2;
    return (first + second * r4) * r2;
}

// e^r − 1 − r for |r| <= ln 2 / 256 and a little more, to r^5: the next term
// is below 2^−60.
double expm1_tail(double r)
{
    const double r2 = r * r;
    return ((1.0 / 2 + 1.0 / 6 * r) + (1.0 / 24 + 1.0 / 120 * r) * r2) * r2;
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

// x = m · 2^n with m in [1, 2). With i the table's inverse of the centre
// nearest m, r = m·i − 1 is small, and ln x = n ln 2 − ln i + ln(1 + r);
// above √2, m/2 and n + 1, so that near 1 nothing cancels. m·i is taken as
// m's top 44 bits times i, exact, plus the rest times i, exact.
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
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const int k = static_cast<int>((fraction + (std::uint64_t{1} << 44)) >> 45); // the nearest centre, 0 to 128
    const tone_tables::LogRow& row = tone_tables::kLog[k];
    n += static_cast<int>(bits >> 52) - 1023 + (k >= tone_tables::kLogFold);
    const double m = from_bits(fraction | std::uint64_t{1023} << 52);
    const double m_high = from_bits((fraction & ~std::uint64_t{0x1FF}) | std::uint64_t{1023} << 52);
    const double r = (m_high * row.inverse - 1) + (m - m_high) * row.inverse;
    const double whole = n * kLn2High; // exact
    const double high = whole + row.high;
    const double high_low = (whole - high) + row.high; // exact: |whole| >= |row.high| unless whole is 0
    return high + (r + (log1p_tail(r) + (high_low + (row.low + n * kLn2Low))));
}

// e^x = 2^n · 2^(j/128) · e^r with n · 128 + j the integer N nearest
// x · 128 / ln 2 and r = x − N ln 2 / 128, taken off in two parts so the
// first is exact.
double tone_exp(double x)
{
    if (x != x)
        return x;
    if (x > 709.782712893384)
        return std::numeric_limits<double>::infinity();
    if (x < -745.2)
        return 0;
    constexpr double kRound = 0x1.8p52; // adding it rounds to a whole number
    constexpr double kSteps = tone_tables::kExpSteps;
    const double steps = (x * (kSteps / 0.6931471805599453) + kRound) - kRound;
    const double r = (x - steps * (kLn2High / kSteps)) - steps * (kLn2Low / kSteps);
    const auto whole = static_cast<std::int64_t>(steps);
    const tone_tables::ExpRow& row = tone_tables::kExp[whole & (tone_tables::kExpSteps - 1)];
    const double near = row.high + (row.low + row.high * (r + expm1_tail(r))); // in [0.99, 2)
    const auto power = static_cast<int>((whole - (whole & (tone_tables::kExpSteps - 1))) / tone_tables::kExpSteps);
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
