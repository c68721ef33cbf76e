// Velk Flame engine: the flame records, the one global flame state, the palettes,
// the random source and the pass renderer. Portable: no windowing, no file I/O.
// The Win32-era names (this file's, PRM, XFRM, DRECT, g_hWnd, _lrand) are kept
// on purpose: they are the names of the program's documented structure, as is
// the shell's velkflamess.h, which differs from this file's name by case alone.
#pragma once

#include <cstdint>

#include "flame_rules.h"

namespace velk {

// One flame's parameters. Only iter, active, center and scale shape the picture;
// the other fields are carried along unread.
struct PRM {
    std::int32_t iter;        // iterations per pass (plotted ones; pass 0 runs 50 more)
    std::int32_t active;      // transform slots in use, 2 to 6
    std::int32_t radius;
    std::int32_t white_level;
    double gamma;
    std::int32_t brightness;
    double contrast;
    double center[2];         // view centre (x, y) in flame space
    double scale;             // the view is 8/scale wide and 6/scale high
    double pixels_per_unit;
    double sample_density;
};

// One transform: affine map, then a weighted sum of the seven variations.
struct XFRM {
    double var[7];            // weight of variations 0 to 6; only weights above 0 count
    double c[3][2];           // tx = c[0][0]x + c[1][0]y + c[2][0]; ty = c[0][1]x + c[1][1]y + c[2][1]
    double density;           // relative chance of being chosen at an iteration
    double color;             // colour coordinate the point moves halfway towards
};

// A rectangle in flame space (note the field order).
struct DRECT {
    double left;
    double right;
    double top;
    double bottom;
};

extern PRM p;                   // the current flame's parameters
extern XFRM x[kSlots];          // the six transform slots; slots from p.active up have density 0
extern DRECT bounds;            // the view rectangle, set by flame() on pass 0
extern std::int32_t paletteindex; // the palette in use, 0 to 11 (0 for the preset)
extern std::int32_t firstimage; // 1 until the preset's first pass has run

// Twelve palettes of 256 colours, each red, green, blue.
extern const std::uint8_t palette[kPalettes][kPaletteEntries][3];

// The screen size in pixels, set by the program before the first pass.
extern std::int32_t xres;
extern std::int32_t yres;

// What the renderer draws through: the main window and its back buffer.
// The back buffer is xres × yres pixels, row-major, each 0x00RRGGBB, and keeps
// its contents from pass to pass.
class Window {
public:
    // Called by flame() as a pass starts: the back buffer, valid until release().
    virtual std::uint32_t* obtain() = 0;
    // Called by flame() on the plotted iterations that refresh the screen:
    // copy the whole back buffer to the window.
    virtual void copy() = 0;
    // Called by flame() as a pass ends.
    virtual void release() = 0;

protected:
    ~Window() = default;
};

extern Window* g_hWnd;          // the window flame() draws through; set by the program

// Loads the preset flame into p and x. Called once, before the first pass.
void initialize();

// Seeds the generator: low 32 bits of its state = seed, high 32 bits = 0.
void srand(std::uint32_t seed);

extern std::uint64_t lrand_state; // the generator's state; 1 until seeded

// Advances a generator state by one step and returns the draw it yields:
// the high 32 bits of the new state with the top bit cleared.
inline std::int32_t next_draw(std::uint64_t& state)
{
    state = state * 0x000015A400004E35ull + 1;
    return static_cast<std::int32_t>((state >> 32) & 0x7FFFFFFF);
}

// The draw: advances the generator and returns its next value in 0 to 2^31 − 1.
inline std::int32_t _lrand()
{
    return next_draw(lrand_state);
}

// A uniform real in [0, 1) from two draws (coarse step, then fine fill).
double velkrandom01();

// A uniform real in [−1, 1): velkrandom01() × 2 − 1.
double velkrandom11();

// Replaces the flame with a random one; ivar 0 to 6 gives every slot that
// variation, a negative ivar lets the tables decide.
void random_xform(std::int32_t ivar);

// Renders one pass into g_hWnd's back buffer; iter 0 starts a new image.
// Returns 0.
std::int32_t flame(std::uint32_t iter);

// flame(), also handing every computed point (x, y, colour coordinate) to
// observe, plotted or not: lets tests pin each iteration to the last bit.
using PointObserver = void (*)(const double point[3], void* context);
std::int32_t flame_observed(std::uint32_t iter, PointObserver observe, void* context);

}  // namespace velk
