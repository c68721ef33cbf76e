// The seven variations on lanes: the smooth renderer's one statement of the
// flame's rules (the screen saver's pass states them for its exact engine, and
// a test holds the two to the same hand-worked cases).
#pragma once

#include "flame_rules.h"
#include "lane_math.h"

namespace velk {
inline namespace VELK_LANE_TARGET {

// atan2 is only taken outside the ±kAngleGuard square, where it is defined.
template <class V>
inline auto outside_angle_guard(V tx, V ty)
{
    const V guard = lane_detail::splat<V>(kAngleGuard);
    return (tx < -guard) | (tx > guard) | (ty < -guard) | (ty > guard);
}

// The angle of (tx, ty) measured from the y axis, 0 inside the guard square.
template <class V>
inline V guarded_angle(V tx, V ty)
{
    return lane_detail::pick(outside_angle_guard(tx, ty), lane_atan2(tx, ty), V{});
}

// Variation k of (tx, ty), into (nx, ny), lane by lane.
template <class V>
inline void lane_vary(int k, V tx, V ty, V& nx, V& ny)
{
    using lane_detail::pick;
    using lane_detail::splat;
    switch (k) {
    case 0: // linear
        nx = tx;
        ny = ty;
        break;
    case 1: { // sinusoidal
        V unused;
        lane_sincos(tx, nx, unused);
        lane_sincos(ty, ny, unused);
        break;
    }
    case 2: { // spherical
        const V inverse = splat<V>(1.0) / (tx * tx + ty * ty + splat<V>(kSphericalOffset)); // one division, not two
        nx = tx * inverse;
        ny = ty * inverse;
        break;
    }
    case 3: { // swirl
        V c1, c2;
        lane_sincos(tx * tx + ty * ty, c1, c2);
        nx = c1 * tx - c2 * ty;
        ny = c2 * tx + c1 * ty;
        break;
    }
    case 4: { // horseshoe: the point turned by its angle from the y axis, whose
              // sine and cosine are tx / r and ty / r (no angle taken); the angle
              // is 0 inside the guard square
        const V inverse = splat<V>(1.0) / lane_sqrt(tx * tx + ty * ty); // one division, not two
        nx = pick(outside_angle_guard(tx, ty), (tx - ty) * (tx + ty) * inverse, -ty);
        ny = pick(outside_angle_guard(tx, ty), (tx + tx) * ty * inverse, tx);
        break;
    }
    case 5: // polar
        nx = guarded_angle(tx, ty) * splat<V>(kOneOverPi);
        ny = lane_sqrt(tx * tx + ty * ty) - splat<V>(1.0);
        break;
    default: // bent: doubles a negative x, halves a negative y
        nx = pick(tx < splat<V>(0.0), tx * splat<V>(2.0), tx);
        ny = pick(ty < splat<V>(0.0), ty * splat<V>(0.5), ty);
        break;
    }
}

}  // namespace VELK_LANE_TARGET
}  // namespace velk
