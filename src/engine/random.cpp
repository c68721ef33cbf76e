// The random source and random flames.
#include "VelkFlameSS.h"
#include "precondition.h"

namespace velk {

// Turns draws from one shared generator state into fractions, and those into a flame written over
// the engine's global one. The order of the draws matters as much as the seed: moving one changes
// the flames that follow.
std::uint64_t lrand_state = 1;

namespace {

constexpr std::int32_t xform_distrib[12] = {2, 2, 2, 3, 3, 3, 4, 4, 5, 5, 6, 6};
constexpr std::int32_t var_distrib[14] = {-1, -1, -1, -1, -1, -1, -1, 0, 1, 2, 3, 4, 5, 6};
constexpr std::int32_t mixed_var_distrib[17] = {0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6};

}  // namespace

void srand(std::uint32_t seed)
{
    lrand_state = seed;
}

double velkrandom01()
{
    // Steps of 1/32767; the fine part reaches at most 0.000030518, just under one step, so the sum
    // stays below 1.
    double coarse = (_lrand() % 0x7FFF) * 3.0518509475997192e-05;
    double fine = (_lrand() % 0x7737) * 1e-9;
    return fine + coarse;
}

double velkrandom11()
{
    return velkrandom01() * 2 - 1;
}

void random_xform(std::int32_t ivar)
{
    require(ivar < kVariations); // a weight index past the seven
    paletteindex = (_lrand() % 32767) % 12;
    p.active = xform_distrib[_lrand() % 12];
    // A −1 drawn here, 7 entries in 14, lets each slot pick its own variation below.
    std::int32_t var = ivar >= 0 ? ivar : var_distrib[_lrand() % 14];

    for (int i = 0; i < p.active; i++) {
        XFRM& slot = x[i];
        slot.density = 1.0 / p.active;
        slot.color = i == 0 ? 1.0 : 0.0;
        for (auto& row : slot.c)
            for (double& coefficient : row)
                coefficient = velkrandom11();
        for (double& weight : slot.var)
            weight = 0.0;
        slot.var[var >= 0 ? var : mixed_var_distrib[_lrand() % 17]] = 1.0;
    }
    // Unused slots keep old coefficients; density 0 keeps them out of the selection table.
    for (int i = p.active; i < kSlots; i++)
        x[i].density = 0.0;

    p.scale = 1.0;
    p.center[0] = 0.0;
    p.center[1] = 0.0;
}

}  // namespace velk
