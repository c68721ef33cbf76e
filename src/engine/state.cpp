// The global flame state and the preset flame.
#include "VelkFlameSS.h"

namespace velk {

PRM p;
XFRM x[kSlots];
DRECT bounds;
std::int32_t paletteindex = 0;
std::int32_t firstimage = 1;
std::int32_t xres;
std::int32_t yres;
Window* g_hWnd;

void initialize()
{
    p.iter = 100000;
    p.radius = 4;
    p.white_level = 255;
    p.gamma = 1.0;
    p.brightness = 0;
    p.contrast = 1.0;
    p.pixels_per_unit = 100.0;
    p.sample_density = 5.0;
    p.active = 2;

    for (int j = 0; j < p.active; j++) {
        x[j].density = 0.5;
        for (double& weight : x[j].var)
            weight = 0.0;
    }

    // Slot 0: linear, pulls the colour to the top of the palette.
    x[0].var[0] = 1.0;
    x[0].color = 1.0;
    x[0].c[0][0] = -0.8;
    x[0].c[0][1] = 0.198578538;
    x[0].c[1][0] = 0.0;
    x[0].c[1][1] = 0.9;
    x[0].c[2][0] = 0.0;
    x[0].c[2][1] = 0.0;

    // Slot 1: sinusoidal, pulls the colour to the bottom.
    x[1].var[1] = 1.0;
    x[1].color = 0.0;
    x[1].c[0][0] = 0.38174254;
    x[1].c[0][1] = -0.5;
    x[1].c[1][0] = 0.916226603;
    x[1].c[1][1] = 0.35;
    x[1].c[2][0] = 0.5;
    x[1].c[2][1] = -0.019176737;

    p.center[0] = 0.122014317;
    p.center[1] = 0.058407807;
    p.scale = 4.49534706;
}

}  // namespace velk
