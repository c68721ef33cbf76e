// One step of a flame's chaos game for one point, by the walkers' rules
// (lane_variations.h): the colour update,
// the affine map and the seven variations in ascending order. For renderers
// that need no bit-for-bit match with the screen saver's pass loop.
#pragma once

#include <cmath>

#include "VelkFlameSS.h"

namespace velk {

// Moves point (x, y, colour coordinate) through slot: the colour coordinate
// halfway to the slot's colour, then the affine map, then the weighted sum of
// the variations whose weight is above 0.
void xform_point(const XFRM& slot, double point[3]);

// True once the point has left the ±1000000 box (or is not a number).
inline bool escaped(const double point[3])
{
    constexpr double kEscape = 1000000.0;
    return !(std::fabs(point[0]) <= kEscape && std::fabs(point[1]) <= kEscape);
}

}  // namespace velk
