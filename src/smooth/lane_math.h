// Sine, cosine, arctangent and square root for the accumulating renderer,
// written on vectors of single-precision numbers of any width: only IEEE
// additions, multiplications, divisions, square roots, comparisons and bit
// moves, each lane on its own, so every lane width gives every lane the same
// bits, on any x86-64 processor. The C library's versions pick their code by
// processor and would tie the image to the machine. A cell of a 4K image with
// three cells a pixel is 1/11520 of the view's width, about 1500 times a
// float's relative step (2^-24): the flame looks the same as in doubles, and
// twice the lanes fit a register.
//
// Error against the exact value, in steps of the float nearest it: at most 2
// (about 1.5 measured over dense sweeps) for lane_sin and lane_cos with
// |x| < 2^50 and for lane_atan2 with finite arguments; lane_sqrt is correctly
// rounded. lane_sin and lane_cos give NaN for |x| >= 2^50, infinities and NaN.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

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

// A vector of n floats and its lane masks (all bits set where true).
template <int n>
struct LaneTypes {
    typedef float Floats __attribute__((vector_size(n * sizeof(float))));
    typedef std::int32_t Mask __attribute__((vector_size(n * sizeof(float))));
};

namespace lane_detail {

// The element type of a vector.
template <class V>
using Element = std::remove_reference_t<decltype(V{}[0])>;

// The lanes of a where mask is set, else those of b.
template <class V, class M>
inline V pick(M mask, V a, V b)
{
    return mask ? a : b;
}

// Whether any lane of the mask is set: the sign bits gathered in one
// instruction where the build has one for this shape, else lane by lane.
template <class M>
inline bool any(M mask)
{
    constexpr bool wide = sizeof(Element<M>) == 8;
#if defined(__AVX512DQ__)
    if constexpr (sizeof(M) == 64)
        return (wide ? _mm512_movepi64_mask((__m512i)mask) : _mm512_movepi32_mask((__m512i)mask)) != 0;
#endif
#if defined(__AVX__)
    if constexpr (sizeof(M) == 32)
        return (wide ? _mm256_movemask_pd((__m256d)mask) : _mm256_movemask_ps((__m256)mask)) != 0;
#endif
#if defined(__SSE2__)
    if constexpr (sizeof(M) == 16)
        return (wide ? _mm_movemask_pd((__m128d)mask) : _mm_movemask_ps((__m128)mask)) != 0;
#endif
    Element<M> all = 0;
    for (unsigned i = 0; i < sizeof(M) / sizeof(all); i++)
        all |= mask[i];
    return all != 0;
}

// value, rounded to the lanes' type, in every lane.
template <class V>
inline V splat(double value)
{
    return V{} + static_cast<Element<V>>(value);
}

// A mask of the sign bit alone in every lane.
template <class M>
inline M sign_bits()
{
    return M{} + std::numeric_limits<Element<M>>::min();
}

// |v|.
template <class V, class M = decltype(V{} < V{})>
inline V magnitude(V v)
{
    return (V)((M)v & ~sign_bits<M>());
}

// The sign bit of v, as a mask of that one bit per lane.
template <class V, class M = decltype(V{} < V{})>
inline M sign_of(V v)
{
    return (M)v & sign_bits<M>();
}

// The same lanes as doubles, and their masks: for numbers a float cannot hold exactly.
template <class V>
struct Wide {
    typedef double Doubles __attribute__((vector_size(2 * sizeof(V))));
    typedef std::int64_t Mask __attribute__((vector_size(2 * sizeof(V))));
};

// (high, low) with high + low == a + b exactly.
template <class V>
inline void two_sum(V a, V b, V& high, V& low)
{
    high = a + b;
    const V b_part = high - a;
    low = (a - (high - b_part)) + (b - b_part);
}

// Veltkamp's split of a double into two halves of 26 bits each.
template <class V>
inline void split(V a, V& high, V& low)
{
    const V t = a * splat<V>(134217729.0);
    high = t - (t - a);
    low = a - high;
}

// (high, low) with high + low == a · b exactly, in doubles (Dekker's product).
template <class V>
inline void two_product(V a, V b, V& high, V& low)
{
    high = a * b;
    V ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    low = ((ah * bh - high) + ah * bl + al * bh) + al * bl;
}

// The multiple k of π/2 nearest x, a whole number; k mod 4 in the low bits of
// quadrant. Doubles: valid for |x| < 2^50.
template <class V, class M = decltype(V{} < V{})>
inline V nearest_quarter_turns_wide(V x, M& quadrant)
{
    constexpr double kRound = 6755399441055744.0; // 1.5 · 2^52: adding it rounds to a whole number
    const V shifted = x * splat<V>(0.6366197723675814) + splat<V>(kRound);
    quadrant = (M)shifted;
    return shifted - splat<V>(kRound);
}

// x − k·π/2 in doubles, to about 100 bits, rounded to one double: π/2 in
// three doubles, each product taken exactly.
template <class V>
inline V reduce_quarter_turns_wide(V x, V k)
{
    V p1, e1, p2, e2;
    two_product(k, splat<V>(1.5707963267948966), p1, e1);
    two_product(k, splat<V>(6.123233995736766e-17), p2, e2);
    const V s = x - p1; // exact: x and k·π/2 lie within a factor 2 of each other
    V t, t_low, u, u_low;
    two_sum(s, -e1, t, t_low);
    two_sum(t, -p2, u, u_low);
    return u + (((t_low + u_low) - e2) - k * splat<V>(-1.4973849048591698e-33));
}

// x reduced by the multiple k of π/2 nearest it, in floats: π/2 cut in three,
// the first two short enough that k times them is exact for |x| < 8192. Where
// that does not hold to the last bit (a larger x, or a remainder so small
// that k·π/2's third part counts) the lanes are left out of `exact`.
template <class V, class M = decltype(V{} < V{})>
inline V reduce_quarter_turns(V x, M& quadrant, M& exact)
{
    constexpr double kRound = 12582912.0; // 1.5 · 2^23: adding it rounds a float to a whole number
    const V shifted = x * splat<V>(0.63661975) + splat<V>(kRound);
    quadrant = (M)shifted;
    const V k = shifted - splat<V>(kRound);
    const V r = ((x - k * splat<V>(1.5703125)) - k * splat<V>(4.837512969970703e-4)) - k * splat<V>(7.549790126404332e-08);
    exact = (magnitude(x) < splat<V>(8192.0)) & ((k == splat<V>(0.0)) | (magnitude(r) >= magnitude(k) * splat<V>(0x1.0p-16)));
    return r;
}

// The same in doubles for the lanes left out: rare in a flame.
template <class V, class M = decltype(V{} < V{})>
inline V reduce_quarter_turns_exactly(V x, M& quadrant)
{
    using W = typename Wide<V>::Doubles;
    using WM = typename Wide<V>::Mask;
    const W wide = __builtin_convertvector(x, W);
    WM wide_quadrant;
    const W k = nearest_quarter_turns_wide(wide, wide_quadrant);
    quadrant = __builtin_convertvector(wide_quadrant, M);
    return __builtin_convertvector(reduce_quarter_turns_wide(wide, k), V);
}

// sin r for |r| ≤ π/4 plus a little; the polynomial in pairs of terms
// (Estrin's order), so that fewer operations wait on each other.
template <class V>
inline V sin_near_zero(V r)
{
    const V s = r * r;
    const V p = (splat<V>(-0.16666667) + splat<V>(0.008333331) * s)
                + (splat<V>(-1.9840874e-4) + splat<V>(2.7525562e-6) * s) * (s * s);
    return r + r * s * p;
}

// cos r for |r| ≤ π/4 plus a little; 1 − r²/2 kept to the last bit.
template <class V>
inline V cos_near_zero(V r)
{
    const V s = r * r;
    const V p = (splat<V>(0.041666664) + splat<V>(-0.0013888378) * s) + splat<V>(2.4390449e-5) * (s * s);
    const V half = s * splat<V>(0.5);
    const V w = splat<V>(1.0) - half;
    return w + (((splat<V>(1.0) - w) - half) + (s * s) * p);
}

// Where x is outside the reduction's range (or NaN): NaN.
template <class V, class M = decltype(V{} < V{})>
inline V outside_range_to_nan(V x, V value)
{
    const M inside = magnitude(x) < splat<V>(1125899906842624.0); // 2^50
    return pick(inside, value, splat<V>(__builtin_nan("")));
}

// atan t for 0 ≤ t ≤ tan(π/8), its polynomial in pairs of terms as above.
template <class V>
inline V atan_near_zero(V t)
{
    const V s = t * t;
    const V s2 = s * s;
    const V p = ((splat<V>(-0.33333331761166307) + splat<V>(0.1999954048350404) * s)
                 + (splat<V>(-0.14263955595291222) + splat<V>(0.10743731471744021) * s) * s2)
                + splat<V>(-0.06451928162399947) * (s2 * s2);
    return t + t * s * p;
}

}  // namespace lane_detail

// sin x and cos x of every lane, sharing one reduction.
template <class V>
inline void lane_sincos(V x, V& sine, V& cosine)
{
    using namespace lane_detail;
    using M = decltype(V{} < V{});
    M quadrant, exact;
    V r = reduce_quarter_turns(x, quadrant, exact);
    if (any(~exact)) {
        M wide_quadrant;
        const V wide_r = reduce_quarter_turns_exactly(x, wide_quadrant);
        r = pick(exact, r, wide_r);
        quadrant = pick(exact, quadrant, wide_quadrant);
    }
    const V s = sin_near_zero(r);
    const V c = cos_near_zero(r);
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
    // Above tan(π/8) the angle is π/4 less that of (big + small, big − small).
    const M upper = small > big * splat<V>(0.41421357);
    // The ratio in doubles, where the sum and difference of such floats are
    // exact, rounded once: a float's three roundings would cost the bound.
    // The lanes are chosen as floats (a choice between wide vectors is taken
    // apart lane by lane).
    using W = typename Wide<V>::Doubles;
    const W above = __builtin_convertvector(pick(upper, big, small), W)
                    - __builtin_convertvector(pick(upper, small, V{}), W);
    const W below = __builtin_convertvector(big, W) + __builtin_convertvector(pick(upper, small, V{}), W);
    const V near = atan_near_zero(pick(big == splat<V>(0.0), splat<V>(0.0), __builtin_convertvector(above / below, V)));
    // The angle is an offset of 0, π/4, π/2, 3π/4 or π plus or minus near,
    // added in one rounding: offset high, ± near, offset low.
    const M left = sign_of(x) != 0;
    const M vertical = steep & ~upper;
    const M straight = left & ~steep & ~upper;
    V high = pick(upper, splat<V>(0.7853981852531433), splat<V>(0.0));
    V low = pick(upper, splat<V>(-2.1855694143368964e-08), splat<V>(0.0));
    high = pick(vertical, splat<V>(1.5707963705062866), high);
    low = pick(vertical, splat<V>(-4.371138828673793e-08), low);
    high = pick(left & upper, splat<V>(2.356194496154785), high);
    low = pick(left & upper, splat<V>(-5.962440319251527e-09), low);
    high = pick(straight, splat<V>(3.1415927410125732), high);
    low = pick(straight, splat<V>(-8.742277657347586e-08), low);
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
        return (V)_mm512_mask_sqrt_ps((__m512)x, 0xFFFF, (__m512)x); // all lanes; GCC 12 warns on the plain form
#endif
#if defined(__AVX__)
    if constexpr (sizeof(V) == 32)
        return (V)_mm256_sqrt_ps((__m256)x);
#endif
#if defined(__SSE2__)
    if constexpr (sizeof(V) == 16)
        return (V)_mm_sqrt_ps((__m128)x);
#endif
    V root = x;
    for (unsigned i = 0; i < sizeof(V) / sizeof(float); i++)
        root[i] = __builtin_sqrtf(x[i]);
    return root;
}

}  // namespace VELK_LANE_TARGET
}  // namespace velk
