// The variations worked out by hand at chosen points: the screen saver's pass
// and the smooth renderer's walkers are both held to this one table.
#pragma once

#include <cmath>
#include <vector>

namespace velk_tests {

struct VariationCase {
    int k;               // the variation
    double tx, ty;       // the affine map's result
    double nx, ny;       // the variation's value there, by hand
    double tolerance;    // how far from it a result may be
};

inline std::vector<VariationCase> variation_cases()
{
    const double s3 = std::sqrt(3.0);
    const double pi = 3.141592653589793;
    const double w = std::sqrt(pi / 6); // swirl: r2 = π/6, sin 1/2, cos √3/2
    return {
        // At the origin every variation is 0 but polar's y, exactly.
        {0, 0.0, 0.0, 0.0, 0.0, 0}, {1, 0.0, 0.0, 0.0, 0.0, 0}, {2, 0.0, 0.0, 0.0, 0.0, 0},
        {3, 0.0, 0.0, 0.0, 0.0, 0}, {4, 0.0, 0.0, 0.0, 0.0, 0}, {5, 0.0, 0.0, 0.0, -1.0, 0},
        {6, 0.0, 0.0, 0.0, 0.0, 0},
        // Off the axes. The points for horseshoe and polar are r·(sin a, cos a)
        // with r = 2 (the angle is measured from the y axis), so horseshoe gives
        // (−r·cos 2a, r·sin 2a) and polar (a/π, r − 1); swapped atan2 arguments
        // would measure a from the x axis instead.
        {0, 0.75, -1.25, 0.75, -1.25, 1e-12},
        {1, pi / 6, -pi / 2, 0.5, -1.0, 1e-12},
        {2, 0.003, 0.004, 3000.0 / 26, 4000.0 / 26, 1e-12}, // r2 = 0.000025 + 0.000001
        {2, -0.003, 0.004, -3000.0 / 26, 4000.0 / 26, 1e-12},
        {3, 0.6 * w, 0.8 * w, (0.3 - 0.4 * s3) * w, (0.3 * s3 + 0.4) * w, 1e-12},
        {4, s3, 1.0, 1.0, s3, 1e-12},   // a = π/3
        {4, -1.0, -s3, -1.0, s3, 1e-12}, // a = −5π/6
        {4, 1.0, -s3, -1.0, -s3, 1e-12}, // a = 5π/6
        {5, s3, 1.0, 1.0 / 3, 1.0, 1e-12},
        {5, -1.0, -s3, -5.0 / 6, 1.0, 1e-12},
        {5, 1.0, -s3, 5.0 / 6, 1.0, 1e-12},
        {6, -1.5, -2.0, -3.0, -1.0, 1e-12},
        {6, 1.5, -2.0, 1.5, -1.0, 1e-12},
        {6, -1.5, 2.0, -3.0, 2.0, 1e-12},
        {6, 1.5, 2.0, 1.5, 2.0, 1e-12},
        // Inside the ±1e-10 square (edges included) horseshoe's angle and
        // polar's x are 0; just outside it atan2 decides: at (2e-10, 0) the
        // angle is π/2, at (0, −2e-10) it is π, at (2e-10, −2e-10) 3π/4.
        {4, 1e-10, 1e-10, -1e-10, 1e-10, 1e-15}, // a = 0: (−ty, tx)
        {4, -1e-10, 1e-10, -1e-10, -1e-10, 1e-15},
        {4, 2e-10, 0.0, 2e-10, 0.0, 1e-15},   // a = π/2: (tx, 0)
        {4, 0.0, -2e-10, -2e-10, 0.0, 1e-15}, // a = π: (ty, 0)
        {5, 1e-10, 1e-10, 0.0, std::sqrt(2e-20) - 1, 1e-15},
        {5, 1e-10, -1e-10, 0.0, std::sqrt(2e-20) - 1, 1e-15},
        {5, -1e-10, -1e-10, 0.0, std::sqrt(2e-20) - 1, 1e-15},
        {5, 2e-10, 0.0, 0.5, 2e-10 - 1, 1e-15},
        {5, 0.0, -2e-10, 1.0, 2e-10 - 1, 1e-15},
        {5, 2e-10, -2e-10, 0.75, std::sqrt(8e-20) - 1, 1e-15},
        {5, -2e-10, 1e-10, -std::atan(2.0) / pi, std::sqrt(5e-20) - 1, 1e-15},
    };
}

}  // namespace velk_tests
