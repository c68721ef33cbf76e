// The pass renderer: the chaos game, one pass of an image at a time.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "VelkFlameSS.h"
#include "precondition.h"
#include "renderer_detail.h"

namespace velk::renderer {

std::int32_t xform_distrib[kSelectionEntries];
double size[2];
double tpoint[3];

// Slot j fills a share of the table's entries proportional to its density. r grows
// by repeated addition of dr, so the boundaries fall where the sums round.
void build_selection_table()
{
    double sum = 0.0;
    for (const XFRM& slot : x)
        sum += slot.density;
    // With a sum of 0 (or NaN) the walk below would run past the last slot;
    // above 0, r stays below the last t, which is that same sum.
    require(sum > 0);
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

// How a slot applies its variations: kAnyShape walks its list; 0 to 6 is its
// only variation at weight 1; kPlain + k is that variation without the +0
// start of the sum. A slot's own shape is kPlain + 0 or kPlain + 1 for linear
// and sinusoidal when its translation is not −0: then tx and ty, sums ending
// in that translation, are never −0, nor are their sines (sin is 0 only at 0),
// so the +0 changes nothing. For a whole flame, see common_shape.
constexpr int kAnyShape = -1;
constexpr int kPlain = 10;
// A flame whose slots are each kPlain + 0 or kPlain + 1, as the preset's are:
// the loop chooses between the two by a plain branch on the slot's shape.
constexpr int kLinearOrSine = 20;

// One slot as a pass uses it: what every step reads first, in one cache line,
// then its enabled variations in ascending order and its shape.
struct alignas(64) SlotPlan {
    double c[3][2];
    double color;
    int shape;
    int count;
    int kind[kVariations];
    double weight[kVariations];
};

SlotPlan plan[kSlots];
const SlotPlan* chosen[kSelectionEntries]; // xform_distrib as records: no slot index to scale per step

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

bool is_negative_zero(double value)
{
    return value == 0 && std::signbit(value);
}

bool has_signed_zero_translation(int j)
{
    return is_negative_zero(x[j].c[2][0]) || is_negative_zero(x[j].c[2][1]);
}

int shape_of(int j)
{
    if (plan[j].count != 1 || plan[j].weight[0] != 1.0)
        return kAnyShape;
    const int k = plan[j].kind[0];
    return k <= 1 && !has_signed_zero_translation(j) ? kPlain + k : k;
}

void plan_variations()
{
    for (int j = 0; j < kSlots; j++) {
        std::copy(&x[j].c[0][0], &x[j].c[0][0] + 6, &plan[j].c[0][0]);
        plan[j].color = x[j].color;
        plan[j].count = 0;
        for (int k = 0; k < kVariations; k++) {
            if (x[j].var[k] > 0) {
                plan[j].kind[plan[j].count] = k;
                plan[j].weight[plan[j].count] = x[j].var[k];
                plan[j].count++;
            }
        }
        plan[j].shape = shape_of(j);
    }
    for (int k = 0; k < kSelectionEntries; k++)
        chosen[k] = &plan[xform_distrib[k]];
}

// Whether every slot of the selection table is kPlain + 0 or kPlain + 1.
bool linear_or_sine()
{
    return std::all_of(std::begin(xform_distrib), std::end(xform_distrib), [](std::int32_t fn) {
        return plan[fn].shape == kPlain + 0 || plan[fn].shape == kPlain + 1;
    });
}

// The shape every slot of the selection table shares, or kAnyShape. When no
// such slot's translation is −0, the sign of a zero in the point cannot reach
// tx or ty (a sum is −0 only if all its terms are), the bounds test or the
// pixel, so every shape may leave out its +0 until the point leaves the loop.
int common_shape()
{
    const int shape = plan[xform_distrib[0]].shape;
    bool signed_zero = false;
    for (std::int32_t fn : xform_distrib) {
        if (plan[fn].shape != shape)
            return linear_or_sine() ? kLinearOrSine : kAnyShape;
        signed_zero = signed_zero || has_signed_zero_translation(fn);
    }
    return shape >= 0 && shape < kPlain && !signed_zero ? kPlain + shape : shape;
}

// The hot helpers below are forced inline and each pass loop kept out of line:
// grown into one big function, the loops lose their registers to spills and
// calls, and the point makes a round trip through memory at every step.
[[gnu::always_inline]] inline bool outside_angle_guard(double tx, double ty)
{
    return tx < -kAngleGuard || tx > kAngleGuard || ty < -kAngleGuard || ty > kAngleGuard;
}

// Variation K of (tx, ty), into (nx, ny).
template <int K>
[[gnu::always_inline]] inline void vary(double tx, double ty, double& nx, double& ny)
{
    if constexpr (K == 0) { // linear
        nx = tx;
        ny = ty;
    } else if constexpr (K == 1) { // sinusoidal
        nx = std::sin(tx);
        ny = std::sin(ty);
    } else if constexpr (K == 2) { // spherical
        const double r2 = tx * tx + ty * ty + kSphericalOffset;
        nx = tx / r2;
        ny = ty / r2;
    } else if constexpr (K == 3) { // swirl
        const double r2 = tx * tx + ty * ty;
        const double c1 = std::sin(r2);
        const double c2 = std::cos(r2);
        nx = c1 * tx - c2 * ty;
        ny = c2 * tx + c1 * ty;
    } else if constexpr (K == 4) { // horseshoe: the angle is measured from the y axis
        const double a = outside_angle_guard(tx, ty) ? std::atan2(tx, ty) : 0.0;
        const double c1 = std::sin(a);
        const double c2 = std::cos(a);
        nx = c1 * tx - c2 * ty;
        ny = c2 * tx + c1 * ty;
    } else if constexpr (K == 5) { // polar
        nx = outside_angle_guard(tx, ty) ? std::atan2(tx, ty) * kOneOverPi : 0.0;
        ny = std::sqrt(tx * tx + ty * ty) - 1;
    } else { // bent: doubles a negative x, halves a negative y
        // As a minimum and a maximum, where a choice of factor compiles to a
        // branch that the sign of the point mispredicts: 2·tx is below tx and
        // ty/2 above ty exactly when they are negative; NaN and zeros keep tx
        // and ty, as a factor of 1 would.
        const double twice = tx + tx;
        const double half = ty * 0.5;
        nx = twice < tx ? twice : tx;
        ny = half > ty ? half : ty;
    }
}

// The moving point: kept in a plain local record so that it lives in registers.
struct Point {
    double x;
    double y;
    double colour;
};

// The point as the loop hands it out: the +0 that shapes from kPlain on may
// leave out, added, which only turns −0 into +0. The carried point is never
// −0, so a pass that stops before its first step keeps it unchanged.
[[gnu::always_inline]] inline Point settled(const Point& point)
{
    return Point{point.x + 0.0, point.y + 0.0, point.colour};
}

// A slot whose only variation is K with weight 1: the sum 0 + 1·n is n + 0,
// which keeps the sign rules of the addition (−0 becomes +0). Shapes from
// kPlain on leave that addition out (see the shapes above).
template <int Shape>
[[gnu::always_inline]] inline void apply_single(double tx, double ty, Point& point)
{
    double nx, ny;
    if constexpr (Shape >= kPlain) {
        vary<Shape - kPlain>(tx, ty, nx, ny);
        point.x = nx;
        point.y = ny;
    } else {
        vary<Shape>(tx, ty, nx, ny);
        point.x = nx + 0.0;
        point.y = ny + 0.0;
    }
}

// Any slot: every enabled variation in ascending order, weighted.
inline void apply_list(const SlotPlan& slot, double tx, double ty, Point& point)
{
    point.x = 0;
    point.y = 0;
    for (int j = 0; j < slot.count; j++) {
        double nx = 0, ny = 0;
        switch (slot.kind[j]) {
        case 0: vary<0>(tx, ty, nx, ny); break;
        case 1: vary<1>(tx, ty, nx, ny); break;
        case 2: vary<2>(tx, ty, nx, ny); break;
        case 3: vary<3>(tx, ty, nx, ny); break;
        case 4: vary<4>(tx, ty, nx, ny); break;
        case 5: vary<5>(tx, ty, nx, ny); break;
        default: vary<6>(tx, ty, nx, ny); break;
        }
        point.x += slot.weight[j] * nx;
        point.y += slot.weight[j] * ny;
    }
}

// The slot's variations, by its shape.
inline void apply_any(const SlotPlan& slot, double tx, double ty, Point& point)
{
    switch (slot.shape) {
    case 0: apply_single<0>(tx, ty, point); break;
    case 1: apply_single<1>(tx, ty, point); break;
    case 2: apply_single<2>(tx, ty, point); break;
    case 3: apply_single<3>(tx, ty, point); break;
    case 4: apply_single<4>(tx, ty, point); break;
    case 5: apply_single<5>(tx, ty, point); break;
    case 6: apply_single<6>(tx, ty, point); break;
    case kPlain + 0: apply_single<kPlain + 0>(tx, ty, point); break;
    case kPlain + 1: apply_single<kPlain + 1>(tx, ty, point); break;
    default: apply_list(slot, tx, ty, point); break;
    }
}

// Shape is K when every slot that can be chosen has only variation K at
// weight 1, and kAnyShape otherwise.
template <int Shape>
[[gnu::always_inline]] inline void apply(const SlotPlan& slot, double tx, double ty, Point& point)
{
    if constexpr (Shape == kAnyShape)
        apply_any(slot, tx, ty, point);
    else if constexpr (Shape == kLinearOrSine) {
        if (slot.shape == kPlain + 1)
            apply_single<kPlain + 1>(tx, ty, point);
        else
            apply_single<kPlain + 0>(tx, ty, point);
    } else
        apply_single<Shape>(tx, ty, point);
}

// Colour slots as the loop looks them up: entry 256 repeats 255, so that a
// colour coordinate of 1.0 needs no clamp.
constexpr int kColourSlots = kPaletteEntries + 1;

// The palette in use as pixel words.
void pack_palette(std::uint32_t (&colours)[kColourSlots])
{
    for (int slot = 0; slot < kPaletteEntries; slot++) {
        const std::uint8_t* rgb = palette[paletteindex][slot];
        colours[slot] = std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
    }
    colours[kPaletteEntries] = colours[kPaletteEntries - 1];
}

// Where a pass draws: the back buffer and the palette in use as pixel words.
struct Canvas {
    std::uint32_t* pixels;
    std::uint32_t colours[kColourSlots];
};

// The view and the screen size as the loop uses them: a local copy that stays
// in registers, where the globals would be reloaded after every pixel store.
struct Frame {
    DRECT view;
    double size[2];
    double width; // xres and yres, converted once
    double height;
    std::int64_t columns; // wide, as the pixel index is
    std::int64_t last_column;
    std::int64_t last_row;
    bool in_box; // the whole view lies inside the ±kEscape box
};

// A screen with no pixels gets a view of NaN edges, which every comparison
// fails: no point is plotted, so nothing is stored before or past the buffer,
// and the chaos game runs on as it would on a real screen.
Frame current_frame()
{
    const bool in_box = std::fabs(bounds.left) <= kEscape && std::fabs(bounds.right) <= kEscape &&
                        std::fabs(bounds.top) <= kEscape && std::fabs(bounds.bottom) <= kEscape;
    const bool empty = xres <= 0 || yres <= 0;
    const double nowhere = std::numeric_limits<double>::quiet_NaN();
    return Frame{empty ? DRECT{nowhere, nowhere, nowhere, nowhere} : bounds,
                 {size[0], size[1]}, static_cast<double>(xres), static_cast<double>(yres),
                 xres, xres - 1, yres - 1, in_box};
}

// The chaos game's moving parts for one pass: generator, point, view and canvas,
// all in locals.
template <int Shape, class Observe>
struct Walk {
    std::uint64_t state;
    Point point;
    Frame frame;
    std::uint32_t* pixels;
    const std::uint32_t* colours;
    Observe observe;

    bool escaped() const { return std::fabs(point.x) > kEscape || std::fabs(point.y) > kEscape; }

    // One draw, the colour update, the affine map and the variations.
    [[gnu::always_inline]] void step()
    {
        const SlotPlan& slot = *chosen[static_cast<std::uint32_t>(next_draw(state)) % kSelectionEntries];
        point.colour = (point.colour + slot.color) * 0.5;
        const double tx = slot.c[0][0] * point.x + slot.c[1][0] * point.y + slot.c[2][0];
        const double ty = slot.c[0][1] * point.x + slot.c[1][1] * point.y + slot.c[2][1];
        apply<Shape>(slot, tx, ty, point);
        observe(settled(point));
    }

    // Plots the point if it is in the view; true if it was.
    [[gnu::always_inline]] bool plot()
    {
        const DRECT& view = frame.view;
        if (!(view.left <= point.x && point.x <= view.right && view.top <= point.y && point.y <= view.bottom))
            return false;
        // The point is at or past the view's left and top, so px and py are at
        // least 0 (and far inside 32 bits); only the right and bottom edges can
        // reach columns and rows.
        std::int64_t px = static_cast<std::int64_t>(frame.width * (point.x - view.left) * frame.size[0]);
        std::int64_t py = static_cast<std::int64_t>(frame.height * (point.y - view.top) * frame.size[1]);
        px = px > frame.last_column ? frame.last_column : px;
        py = py > frame.last_row ? frame.last_row : py;
        std::int64_t colour = static_cast<std::int64_t>(point.colour * kPaletteEntries);
        if (static_cast<std::uint64_t>(colour) > kPaletteEntries) // outside 0 … 1: rare
            colour = colour < 0 ? 0 : kPaletteEntries;
        pixels[py * frame.columns + px] = colours[colour];
        return true;
    }

    // Plots, and tells whether the point is certain to pass the next escape
    // test: one plotted in a view that lies inside the box does.
    [[gnu::always_inline]] bool plot_and_stay() { return plot() && frame.in_box; }

    void finish()
    {
        lrand_state = state;
        const Point carried = settled(point);
        tpoint[0] = carried.x;
        tpoint[1] = carried.y;
        tpoint[2] = carried.colour;
    }
};

// Iterations i up to stop − 1, none of which copies to the window; false once
// the point is out of the box (before that iteration's draw).
template <class W>
[[gnu::always_inline]] inline bool run_span(W& walk, std::int32_t& i, std::int32_t stop, bool& stays)
{
    for (; i < stop; i++) {
        if (!stays && walk.escaped())
            return false;
        walk.step();
        stays = walk.plot_and_stay();
    }
    return true;
}

// The chaos game from index `first` up to p.iter, from the carried point,
// stopping early if the point leaves the box; negative indices warm up without
// plotting. The loop visits the iterations that may copy (multiples of 8192
// and the last) one by one and runs the spans between them without that test.
template <int Shape, class Observe>
[[gnu::noinline]] void iterate(const Canvas& canvas, std::int32_t first, Observe observe)
{
    Walk<Shape, Observe> walk{lrand_state, {tpoint[0], tpoint[1], tpoint[2]}, current_frame(),
                              canvas.pixels, canvas.colours, observe};
    const std::int32_t last = p.iter - 1;
    std::int32_t i = first;
    for (; i < 0 && i <= last; i++) {
        if (walk.escaped())
            return walk.finish();
        walk.step();
    }
    bool stays = false;
    while (i <= last) {
        if (!stays && walk.escaped())
            break;
        walk.step();
        const bool plotted = walk.plot();
        if (plotted)
            g_hWnd->copy();
        stays = plotted && walk.frame.in_box;
        const std::int32_t stop = last - i > 8192 ? i + 8192 : last;
        i++;
        if (!run_span(walk, i, stop, stays))
            break;
    }
    walk.finish();
}

template <class Observe>
void run_pass(std::uint32_t iter, std::uint32_t* pixels, Observe observe)
{
    if (iter == 0) { // a new image starts from a random point
        tpoint[0] = velkrandom11();
        tpoint[1] = velkrandom11();
        tpoint[2] = velkrandom01();
    }

    Canvas canvas;
    canvas.pixels = pixels;
    pack_palette(canvas.colours);
    const std::int32_t first = iter == 0 ? -50 : 0;
    switch (common_shape()) {
    case 0: iterate<0>(canvas, first, observe); break;
    case 1: iterate<1>(canvas, first, observe); break;
    case 2: iterate<2>(canvas, first, observe); break;
    case 3: iterate<3>(canvas, first, observe); break;
    case 4: iterate<4>(canvas, first, observe); break;
    case 5: iterate<5>(canvas, first, observe); break;
    case 6: iterate<6>(canvas, first, observe); break;
    case kPlain + 0: iterate<kPlain + 0>(canvas, first, observe); break;
    case kPlain + 1: iterate<kPlain + 1>(canvas, first, observe); break;
    case kPlain + 2: iterate<kPlain + 2>(canvas, first, observe); break;
    case kPlain + 3: iterate<kPlain + 3>(canvas, first, observe); break;
    case kPlain + 4: iterate<kPlain + 4>(canvas, first, observe); break;
    case kPlain + 5: iterate<kPlain + 5>(canvas, first, observe); break;
    case kPlain + 6: iterate<kPlain + 6>(canvas, first, observe); break;
    case kLinearOrSine: iterate<kLinearOrSine>(canvas, first, observe); break;
    default: iterate<kAnyShape>(canvas, first, observe); break;
    }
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
    return renderer::pass(iter, [](const renderer::Point&) {});
}

std::int32_t flame_observed(std::uint32_t iter, PointObserver observe, void* context)
{
    return renderer::pass(iter, [=](const renderer::Point& point) {
        const double values[3] = {point.x, point.y, point.colour};
        observe(values, context);
    });
}

}  // namespace velk
