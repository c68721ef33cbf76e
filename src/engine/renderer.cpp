// The pass renderer: the chaos game, one pass of an image at a time.
#include <cmath>

#include "VelkFlameSS.h"
#include "renderer_detail.h"

namespace velk::renderer {

std::int32_t xform_distrib[100];
double size[2];
double tpoint[3];

// Slot j fills a share of the 100 entries proportional to its density. r grows
// by repeated addition of dr, so the boundaries fall where the sums round.
void build_selection_table()
{
    double sum = 0.0;
    for (const XFRM& slot : x)
        sum += slot.density;
    double dr = 0.01 * sum;
    int j = 0;
    double t = x[0].density;
    double r = 0.0;
    for (std::int32_t& entry : xform_distrib) {
        while (r >= t) {
            j++;
            t += x[j].density;
        }
        entry = j;
        r += dr;
    }
}

namespace {

constexpr double kOneOverPi = 0.3183098861837907;
constexpr double kEscape = 1000000.0;
constexpr double kAngleGuard = 1e-10;

// The enabled variations of one slot, in ascending order, fixed for a pass.
struct SlotPlan {
    int count;
    int kind[kVariations];
    double weight[kVariations];
};

SlotPlan plan[kSlots];

void start_image()
{
    if (firstimage)
        firstimage = 0;
    else
        random_xform(-1);

    bounds.left = p.center[0] - 4 / p.scale;
    bounds.top = p.center[1] - 3 / p.scale;
    bounds.right = bounds.left + 8 / p.scale;
    bounds.bottom = bounds.top + 6 / p.scale;
    size[0] = 1 / (bounds.right - bounds.left);
    size[1] = 1 / (bounds.bottom - bounds.top);
}

void plan_variations()
{
    for (int j = 0; j < kSlots; j++) {
        plan[j].count = 0;
        for (int k = 0; k < kVariations; k++) {
            if (x[j].var[k] > 0) {
                plan[j].kind[plan[j].count] = k;
                plan[j].weight[plan[j].count] = x[j].var[k];
                plan[j].count++;
            }
        }
    }
}

bool outside_angle_guard(double tx, double ty)
{
    return tx < -kAngleGuard || tx > kAngleGuard || ty < -kAngleGuard || ty > kAngleGuard;
}

// Variation k of (tx, ty), into (nx, ny).
inline void vary(int k, double tx, double ty, double& nx, double& ny)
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
        double r2 = tx * tx + ty * ty + 1e-6;
        nx = tx / r2;
        ny = ty / r2;
        break;
    }
    case 3: { // swirl
        double r2 = tx * tx + ty * ty;
        double c1 = std::sin(r2);
        double c2 = std::cos(r2);
        nx = c1 * tx - c2 * ty;
        ny = c2 * tx + c1 * ty;
        break;
    }
    case 4: { // horseshoe: the angle is measured from the y axis
        double a = outside_angle_guard(tx, ty) ? std::atan2(tx, ty) : 0.0;
        double c1 = std::sin(a);
        double c2 = std::cos(a);
        nx = c1 * tx - c2 * ty;
        ny = c2 * tx + c1 * ty;
        break;
    }
    case 5: // polar
        nx = outside_angle_guard(tx, ty) ? std::atan2(tx, ty) * kOneOverPi : 0.0;
        ny = std::sqrt(tx * tx + ty * ty) - 1;
        break;
    default: // bent
        nx = tx < 0 ? tx * 2 : tx;
        ny = ty < 0 ? ty / 2 : ty;
        break;
    }
}

// The palette in use as pixel words.
void pack_palette(std::uint32_t (&colours)[kPaletteEntries])
{
    for (int slot = 0; slot < kPaletteEntries; slot++) {
        const std::uint8_t* rgb = palette[paletteindex][slot];
        colours[slot] = std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
    }
}

template <class Observe>
void run_pass(std::uint32_t iter, std::uint32_t* pixels, Observe observe)
{
    double point[3];
    if (iter != 0) {
        point[0] = tpoint[0];
        point[1] = tpoint[1];
        point[2] = tpoint[2];
    } else {
        point[0] = velkrandom11();
        point[1] = velkrandom11();
        point[2] = velkrandom01();
    }

    std::uint32_t colours[kPaletteEntries];
    pack_palette(colours);
    const double xscale = xres;
    const double yscale = yres;

    for (std::int32_t i = iter == 0 ? -50 : 0; i < p.iter; i++) {
        if (std::fabs(point[0]) > kEscape || std::fabs(point[1]) > kEscape)
            break;
        const int fn = xform_distrib[_lrand() % 100];
        const XFRM& slot = x[fn];
        point[2] = (point[2] + slot.color) * 0.5;
        const double tx = slot.c[0][0] * point[0] + slot.c[1][0] * point[1] + slot.c[2][0];
        const double ty = slot.c[0][1] * point[0] + slot.c[1][1] * point[1] + slot.c[2][1];
        point[0] = 0;
        point[1] = 0;
        for (int j = 0; j < plan[fn].count; j++) {
            double nx, ny;
            vary(plan[fn].kind[j], tx, ty, nx, ny);
            const double v = plan[fn].weight[j];
            point[0] += v * nx;
            point[1] += v * ny;
        }
        observe(point);

        if (i >= 0 && bounds.left <= point[0] && point[0] <= bounds.right
            && bounds.top <= point[1] && point[1] <= bounds.bottom) {
            int px = static_cast<int>(xscale * (point[0] - bounds.left) * size[0]);
            int py = static_cast<int>(yscale * (point[1] - bounds.top) * size[1]);
            px = px < 0 ? 0 : px >= xres ? xres - 1 : px;
            py = py < 0 ? 0 : py >= yres ? yres - 1 : py;
            int colour = static_cast<int>(point[2] * 256);
            colour = colour < 0 ? 0 : colour > 255 ? 255 : colour;
            pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(xres) + px] = colours[colour];
            if ((i & 0x1FFF) == 0 || i == p.iter - 1)
                g_hWnd->copy();
        }
    }

    tpoint[0] = point[0];
    tpoint[1] = point[1];
    tpoint[2] = point[2];
}

template <class Observe>
std::int32_t pass(std::uint32_t iter, Observe observe)
{
    std::uint32_t* pixels = g_hWnd->obtain();
    if (iter == 0) {
        start_image();
        build_selection_table();
    }
    plan_variations();
    run_pass(iter, pixels, observe);
    g_hWnd->release();
    return 0;
}

}  // namespace

}  // namespace velk::renderer

namespace velk {

std::int32_t flame(std::uint32_t iter)
{
    return renderer::pass(iter, [](const double*) {});
}

std::int32_t flame_observed(std::uint32_t iter, PointObserver observe, void* context)
{
    return renderer::pass(iter, [=](const double* point) { observe(point, context); });
}

}  // namespace velk
