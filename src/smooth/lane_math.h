// Sine, cosine, arctangent and square root for the accumulating renderer,
// written on vectors of doubles of any width: only IEEE additions,
// multiplications, divisions, square roots, comparisons and bit moves, each
// lane on its own, so every lane width gives every lane the same bits, on any
// x86-64 processor. The C library's versions pick their code by processor and
// would tie the image to the machine.
//
// Error against the correctly rounded result: at most 2 ULP (1 ULP measured
// against the C library over a dense sweep) for lane_sin and lane_cos with
// |x| < 2^50 and for lane_atan2 with finite arguments whose magnitudes sum to a
// finite number; lane_sqrt is exact. lane_sin and lane_cos give NaN for
// |x| >= 2^50, infinities and NaN.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

// Each translation unit built for another instruction set names its own copy
// (VELK_LANE_TARGET), so that the linker never mixes them.
#ifndef VELK_LANE_TARGET
#define VELK_LANE_TARGET portable
#endif

namespace velk {
inline namespace VELK_LANE_TARGET {

// A vector of n doubles and its lane masks (all bits set where true).
template <int n>
struct LaneTypes {
    typedef double Doubles __attribute__((vector_size(n * sizeof(double))));
    typedef std::int64_t Mask __attribute__((vector_size(n * sizeof(double))));
};

namespace lane_detail {

// The lanes of a where mask is set, else those of b. A mask is all ones or
// all zeros in each lane: on vectors of two lanes, where x86-64's baseline has
// no 64-bit lane comparison to test it, the lanes are chosen by their bits.
template <class V, class M>
inline V pick(M mask, V a, V b)
{
    if constexpr (sizeof(V) == 16)
        return (V)(((M)a & mask) | ((M)b & ~mask));
    else
        return mask ? a : b;
}

// Whether any lane of the mask is set: the sign bits gathered in one
// instruction where the build has one for this width, else lane by lane.
template <class M>
inline bool any(M mask)
{
#if defined(__AVX512DQ__)
    if constexpr (sizeof(M) == 64)
        return _mm512_movepi64_mask((__m512i)mask) != 0;
#endif
#if defined(__AVX__)
    if constexpr (sizeof(M) == 32)
        return _mm256_movemask_pd((__m256d)mask) != 0;
#endif
#if defined(__SSE2__)
    if constexpr (sizeof(M) == 16)
        return _mm_movemask_pd((__m128d)mask) != 0;
#endif
    std::int64_t all = 0;
    for (unsigned i = 0; i < sizeof(M) / sizeof(std::int64_t); i++)
        all |= mask[i];
    return all != 0;
}

template <class V>
inline V splat(double value)
{
    return V{} + value;
}

// |v|.
template <class V, class M = decltype(V{} < V{})>
inline V magnitude(V v)
{
    return (V)((M)v & INT64_MAX);
}

// The sign bit of v, as a mask of that one bit per lane.
template <class V, class M = decltype(V{} < V{})>
inline M sign_of(V v)
{
    return (M)v & INT64_MIN;
}

// (high, low) with high + low == a + b exactly.
template <class V>
inline void two_sum(V a, V b, V& high, V& low)
{
    high = a + b;
    const V b_part = high - a;
    low = (a - (high - b_part)) + (b - b_part);
}

// Veltkamp's split of a into two halves of 26 bits each.
template <class V>
inline void split(V a, V& high, V& low)
{
    const V t = a * splat<V>(134217729.0);
    high = t - (t - a);
    low = a - high;
}

// (high, low) with high + low == a · b exactly (Dekker's product). Where the
// build has a fused multiply-subtract for this width, low is a · b − high in
// one rounding: the same exact number in one instruction, not sixteen.
template <class V>
inline void two_product(V a, V b, V& high, V& low)
{
    high = a * b;
#if defined(__AVX512F__)
    if constexpr (sizeof(V) == 64) {
        low = (V)_mm512_fmsub_pd((__m512d)a, (__m512d)b, (__m512d)high);
        return;
    }
#endif
#if defined(__FMA__)
    if constexpr (sizeof(V) == 32) {
        low = (V)_mm256_fmsub_pd((__m256d)a, (__m256d)b, (__m256d)high);
        return;
    }
#endif
    V ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    low = ((ah * bh - high) + ah * bl + al * bh) + al * bl;
}

// The multiple k of π/2 nearest x, a whole number; k mod 4 in the low bits of quadrant.
template <class V, class M = decltype(V{} < V{})>
inline V nearest_quarter_turns(V x, M& quadrant)
{
    constexpr double kRound = 6755399441055744.0; // 1.5 · 2^52: adding it rounds to a whole number
    const V shifted = x * splat<V>(0.6366197723675814) + splat<V>(kRound);
    quadrant = (M)shifted;
    return shifted - splat<V>(kRound);
}

// x reduced by k·π/2 (k from nearest_quarter_turns()): x − k·π/2 as high + low,
// |high| ≤ π/4 plus a little.
template <class V>
inline void reduce_quarter_turns(V x, V k, V& high, V& low)
{
    V p1, e1, p2, e2;
    two_product(k, splat<V>(1.5707963267948966), p1, e1);
    two_product(k, splat<V>(6.123233995736766e-17), p2, e2);
    const V s = x - p1; // exact: x and k·π/2 lie within a factor 2 of each other
    V t, t_low, u, u_low;
    two_sum(s, -e1, t, t_low);
    two_sum(t, -p2, u, u_low);
    const V rest = ((t_low + u_low) - e2) - k * splat<V>(-1.4973849048591698e-33);
    high = u + rest;
    low = rest - (high - u);
}

// The same reduction with π/2 cut in three parts, the first two short enough
// that k times them is exact for |x| < 2^20: half the operations on a step's
// chain. It holds to the last bit only where k is 0 or the remainder is at
// least 2^-40 (a hair from a multiple of π/2 it is not); the lanes where it
// does are set in the mask returned.
template <class V, class M = decltype(V{} < V{})>
inline M reduce_quarter_turns_short(V x, V k, V& high, V& low)
{
    const V s = x - k * splat<V>(1.5707963267341256); // exact
    V t, t_low;
    two_sum(s, -(k * splat<V>(6.077100506303966e-11)), t, t_low);
    const V rest = t_low - k * splat<V>(2.0222662487959506e-21);
    high = t + rest;
    low = rest - (high - t);
    return (magnitude(x) < splat<V>(1048576.0)) & ((k == splat<V>(0.0)) | (magnitude(high) >= splat<V>(0x1.0p-40)));
}

// sin(r + r_low) for |r| ≤ π/4, r_low below r's last bit. The polynomials
// here are taken in pairs of terms (Estrin's order), not one term after
// another: a third as many operations wait on each other in a step.
template <class V>
inline V sin_near_zero(V r, V r_low)
{
    const V s = r * r;
    const V s2 = s * s;
    const V low_terms = (splat<V>(-0.16666666666666666) + splat<V>(0.008333333333333331) * s)
                        + (splat<V>(-0.00019841269841265065) + splat<V>(2.7557319219339167e-06) * s) * s2;
    const V high_terms = (splat<V>(-2.5052106232447578e-08) + splat<V>(1.6058531618986147e-10) * s)
                         + splat<V>(-7.586697117706918e-13) * s2;
    const V p = low_terms + high_terms * (s2 * s2);
    return r + (r * s * p + r_low);
}

// cos(r + r_low) for |r| ≤ π/4; 1 − r²/2 kept to the last bit the usual way.
template <class V>
inline V cos_near_zero(V r, V r_low)
{
    const V s = r * r;
    const V s2 = s * s;
    const V low_terms = (splat<V>(0.041666666666666664) + splat<V>(-0.0013888888888888887) * s)
                        + (splat<V>(2.4801587301584645e-05) + splat<V>(-2.7557319221402824e-07) * s) * s2;
    const V high_terms = (splat<V>(2.087675579108042e-09) + splat<V>(-1.1470460887609959e-11) * s)
                         + splat<V>(4.7458719020432915e-14) * s2;
    const V p = low_terms + high_terms * (s2 * s2);
    const V half = s * splat<V>(0.5);
    const V w = splat<V>(1.0) - half;
    return w + (((splat<V>(1.0) - w) - half) + (s2 * p - r * r_low));
}

// Where x is outside the reduction's range (or NaN): NaN.
template <class V, class M = decltype(V{} < V{})>
inline V outside_range_to_nan(V x, V value)
{
    const M inside = magnitude(x) < splat<V>(1125899906842624.0); // 2^50
    return pick(inside, value, splat<V>(__builtin_nan("")));
}

// atan(t) for 0 ≤ t ≤ tan(π/8), its polynomial in pairs of terms as above.
template <class V>
inline V atan_near_zero(V t)
{
    const V s = t * t;
    const V s2 = s * s;
    const V s4 = s2 * s2;
    const V terms_0_3 = (splat<V>(-0.3333333333333333) + splat<V>(0.1999999999999552) * s)
                        + (splat<V>(-0.14285714284666542) + splat<V>(0.11111111015256361) * s) * s2;
    const V terms_4_7 = (splat<V>(-0.09090904578123903) + splat<V>(0.07692183190826087) * s)
                        + (splat<V>(-0.06664511447381948) + splat<V>(0.0585814891280221) * s) * s2;
    const V terms_8_10 = (splat<V>(-0.0508544973794026) + splat<V>(0.03923165829558719) * s)
                         + splat<V>(-0.01917688711906226) * s2;
    const V p = (terms_0_3 + terms_4_7 * s4) + terms_8_10 * (s4 * s4);
    return t + t * s * p;
}

// (big − small) / (big + small) as quotient + low, the rounding of the
// difference, the sum and the quotient put back in low, divided by 1 + quotient²
// (the slope of atan there), so that the angle's reduction loses nothing.
template <class V>
inline void octant_ratio(V big, V small, V& quotient, V& low)
{
    const V difference = big - small;
    const V difference_low = (big - difference) - small;
    const V sum = big + small;
    const V sum_low = (big - sum) + small;
    quotient = difference / sum;
    const V slope_inverse = splat<V>(1.0) / (sum + difference * quotient); // beside the product below
    V product, product_low;
    two_product(quotient, sum, product, product_low);
    const V rest = ((difference - product) - product_low) + difference_low - quotient * sum_low;
    low = rest * slope_inverse;
}

}  // namespace lane_detail

// sin x and cos x of every lane, sharing one reduction.
template <class V>
inline void lane_sincos(V x, V& sine, V& cosine)
{
    using namespace lane_detail;
    using M = decltype(V{} < V{});
    M quadrant;
    const V k = nearest_quarter_turns(x, quadrant);
    V r, r_low;
    const M short_enough = reduce_quarter_turns_short(x, k, r, r_low);
    if (any(~short_enough)) { // rare in a flame: a huge x, or one close to a multiple of π/2
        V long_r, long_r_low;
        reduce_quarter_turns(x, k, long_r, long_r_low);
        r = pick(short_enough, r, long_r);
        r_low = pick(short_enough, r_low, long_r_low);
    }
    const V s = sin_near_zero(r, r_low);
    const V c = cos_near_zero(r, r_low);
    const M swap = (quadrant & 1) != 0;
    const M sine_negative = (quadrant & 2) != 0;
    const M cosine_negative = ((quadrant + 1) & 2) != 0;
    const V sine_value = pick(swap, c, s);
    const V cosine_value = pick(swap, s, c);
    sine = pick(sine_negative, -sine_value, sine_value);
    sine = pick(x == splat<V>(0.0), x, sine); // keeps the sign of a zero
    sine = outside_range_to_nan(x, sine);
    cosine = outside_range_to_nan(x, pick(cosine_negative, -cosine_value, cosine_value));
}

template <class V>
inline V lane_sin(V x)
{
    V sine, cosine;
    lane_sincos(x, sine, cosine);
    return sine;
}

template <class V>
inline V lane_cos(V x)
{
    V sine, cosine;
    lane_sincos(x, sine, cosine);
    return cosine;
}

// atan2(y, x) of every lane: the angle of (x, y) from the positive x axis.
template <class V>
inline V lane_atan2(V y, V x)
{
    using namespace lane_detail;
    using M = decltype(V{} < V{});
    const V ax = magnitude(x);
    const V ay = magnitude(y);
    const M steep = ay > ax;
    const V big = pick(steep, ay, ax);
    const V small = pick(steep, ax, ay);
    const V ratio = pick(big == splat<V>(0.0), splat<V>(0.0), small / big);
    // Above tan(π/8) the angle is π/4 less that of (big + small, big − small).
    const M upper = ratio > splat<V>(0.41421356237309503);
    V reduced, reduced_low;
    octant_ratio(big, small, reduced, reduced_low);
    reduced = pick(upper, reduced, ratio);
    const V near = atan_near_zero(reduced) + pick(upper, reduced_low, splat<V>(0.0));
    // The angle is an offset of 0, π/4, π/2, 3π/4 or π plus or minus near,
    // added in one rounding: offset high, ± near, offset low.
    const M left = sign_of(x) != 0;
    const M diagonal = upper;
    const M vertical = steep & ~upper;
    const M straight = left & ~steep & ~upper;
    V high = pick(diagonal, splat<V>(0.7853981633974483), splat<V>(0.0));
    V low = pick(diagonal, splat<V>(3.061616997868383e-17), splat<V>(0.0));
    high = pick(vertical, splat<V>(1.5707963267948966), high);
    low = pick(vertical, splat<V>(6.123233995736766e-17), low);
    high = pick(left & upper, splat<V>(2.356194490192345), high);
    low = pick(left & upper, splat<V>(9.184850993605148e-17), low);
    high = pick(straight, splat<V>(3.141592653589793), high);
    low = pick(straight, splat<V>(1.2246467991473532e-16), low);
    const M negative = (steep != upper) != left;
    const V angle = (high + pick(negative, -near, near)) + low;
    return (V)((M)angle | sign_of(y));
}

// √x of every lane, correctly rounded as IEEE requires: the vector
// instruction where the build has one for this width, else lane by lane.
template <class V>
inline V lane_sqrt(V x)
{
#if defined(__AVX512F__)
    if constexpr (sizeof(V) == 64)
        return (V)_mm512_mask_sqrt_pd((__m512d)x, 0xFF, (__m512d)x); // all lanes; GCC 12 warns on the plain form
#endif
#if defined(__AVX__)
    if constexpr (sizeof(V) == 32)
        return (V)_mm256_sqrt_pd((__m256d)x);
#endif
#if defined(__SSE2__)
    if constexpr (sizeof(V) == 16)
        return (V)_mm_sqrt_pd((__m128d)x);
#endif
    V root = x;
    for (unsigned i = 0; i < sizeof(V) / sizeof(double); i++)
        root[i] = __builtin_sqrt(x[i]);
    return root;
}

}  // namespace VELK_LANE_TARGET
}  // namespace velk
