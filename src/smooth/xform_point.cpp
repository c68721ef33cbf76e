// The chaos game's step for one point, on the walkers' own rules.
#include "xform_point.h"

#include "lane_variations.h"

namespace velk {

void xform_point(const XFRM& slot, double point[3])
{
    using Lanes = LaneTypes<2>::Doubles;
    point[2] = (point[2] + slot.color) * 0.5;
    const double tx = slot.c[0][0] * point[0] + slot.c[1][0] * point[1] + slot.c[2][0];
    const double ty = slot.c[0][1] * point[0] + slot.c[1][1] * point[1] + slot.c[2][1];
    point[0] = 0;
    point[1] = 0;
    for (int k = 0; k < kVariations; k++) {
        const double v = slot.var[k];
        if (v > 0) {
            Lanes nx, ny;
            lane_vary(k, Lanes{tx, tx}, Lanes{ty, ty}, nx, ny);
            point[0] += v * nx[0];
            point[1] += v * ny[0];
        }
    }
}

}  // namespace velk
