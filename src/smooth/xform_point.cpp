// The chaos game's step as the flame rules state it, one variation at a time.
#include "xform_point.h"

#include <cmath>

namespace velk {

namespace {

constexpr double kOneOverPi = 0.3183098861837907;
constexpr double kAngleGuard = 1e-10;

// atan2 is only taken outside the ±1e-10 square, where it is defined.
bool outside_angle_guard(double tx, double ty)
{
    return tx < -kAngleGuard || tx > kAngleGuard || ty < -kAngleGuard || ty > kAngleGuard;
}

// Variation k of (tx, ty), into (nx, ny).
void vary(int k, double tx, double ty, double& nx, double& ny)
{
    switch (k) {
    case 0: // linear
        nx = tx;
        ny = ty;
        break;
    case 1: // sinusoidal
        nx = std::sin(tx);
        ny = std::sin(ty);
        break;
    case 2: { // spherical
        const double r2 = tx * tx + ty * ty + 1e-6;
        nx = tx / r2;
        ny = ty / r2;
        break;
    }
    case 3: { // swirl
        const double r2 = tx * tx + ty * ty;
        const double c1 = std::sin(r2);
        const double c2 = std::cos(r2);
        nx = c1 * tx - c2 * ty;
        ny = c2 * tx + c1 * ty;
        break;
    }
    case 4: { // horseshoe: the angle is measured from the y axis
        const double a = outside_angle_guard(tx, ty) ? std::atan2(tx, ty) : 0.0;
        const double c1 = std::sin(a);
        const double c2 = std::cos(a);
        nx = c1 * tx - c2 * ty;
        ny = c2 * tx + c1 * ty;
        break;
    }
    case 5: // polar
        nx = outside_angle_guard(tx, ty) ? std::atan2(tx, ty) * kOneOverPi : 0.0;
        ny = std::sqrt(tx * tx + ty * ty) - 1;
        break;
    default: // bent: doubles a negative x, halves a negative y
        nx = tx < 0 ? tx * 2 : tx;
        ny = ty < 0 ? ty * 0.5 : ty;
        break;
    }
}

}  // namespace

void xform_point(const XFRM& slot, double point[3])
{
    point[2] = (point[2] + slot.color) * 0.5;
    const double tx = slot.c[0][0] * point[0] + slot.c[1][0] * point[1] + slot.c[2][0];
    const double ty = slot.c[0][1] * point[0] + slot.c[1][1] * point[1] + slot.c[2][1];
    point[0] = 0;
    point[1] = 0;
    for (int k = 0; k < kVariations; k++) {
        const double v = slot.var[k];
        if (v > 0) {
            double nx, ny;
            vary(k, tx, ty, nx, ny);
            point[0] += v * nx;
            point[1] += v * ny;
        }
    }
}

}  // namespace velk
