// The twelve palettes against their reference colours, ramp breakpoints and
// the hue-circle formula, plus the character that sets irregular palettes
// apart from ramps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "VelkFlameSS.h"

namespace {

using velk::kPaletteEntries;
using velk::kPalettes;
using velk::palette;

// Compares the global palette table with exact colours at chosen entries, straight blends between
// breakpoints, a grid of channel values, a cosine formula and a measure of unevenness. Colours are
// handled as 0xRRGGBB integers: entry() packs three channels of the table into one, channel()
// takes one out again, and hex() makes mismatches readable. The tests only read the table, so
// their order does not matter.
constexpr int kSampleEntries[8] = {32, 64, 96, 128, 160, 192, 224, 255};

// Rows are palettes and columns follow kSampleEntries: kSamples[2][0] is entry 32 of palette 2.
constexpr std::uint32_t kSamples[kPalettes][8] = {
    {0x90FCFC, 0x205878, 0xA0A0A0, 0xF60088, 0x0858FC, 0x502C00, 0xFCB0FC, 0x100040},
    {0x300D15, 0x765538, 0x170000, 0x957250, 0x785B26, 0x76503D, 0x8E5946, 0x948064},
    {0x2C7454, 0x549448, 0x80BC3C, 0xD0D84C, 0xC83030, 0x40306C, 0x3430DC, 0x08585C},
    {0xAE7249, 0x3F363D, 0x3D3240, 0x7B5846, 0x4A3242, 0x3E2D3C, 0x3D4D64, 0x422935},
    {0x9C0000, 0xFC3400, 0xFC7400, 0xFCB800, 0xFCE000, 0xFCFC14, 0xFCFC88, 0xFCFCFC},
    {0xE30993, 0xFE4C34, 0xCFAE01, 0x71F519, 0x1BF66D, 0x01B1CC, 0x314FFE, 0x8D0BE6},
    {0x24697A, 0x79A5A0, 0x387183, 0x5C8171, 0x587971, 0x58817A, 0x447167, 0x50797A},
    {0xA95C7B, 0xDA70A1, 0x91857A, 0xC66597, 0xBE6484, 0x8D685E, 0x994C7A, 0xA6547B},
    {0x597142, 0x89815E, 0x081000, 0x102C12, 0x0C1809, 0xA6BA8D, 0x4C6938, 0x757D71},
    {0xA62356, 0x303425, 0x171812, 0xA22B4C, 0x921326, 0x515D12, 0x921513, 0x44171C},
    {0x3C292D, 0x736A57, 0x725D46, 0xC4A98A, 0xC9B9A0, 0x765839, 0x7B6048, 0x8A6C4E},
    {0x3A2020, 0xEDF2F8, 0xEDF2ED, 0x053300, 0xD0FEFE, 0x87987C, 0x609333, 0x607C1C},
};

struct Breakpoint {
    int entry;
    std::uint32_t colour;
};

// Entries must rise strictly, because the blend test divides by the gap between neighbours.
// Adjacent ones, such as 248 and 249, form a hard step with nothing to blend.
constexpr Breakpoint kPalette2[] = {
    {0, 0x000000},   {1, 0x085858},   {34, 0x2C7854},  {55, 0x448C4C},  {79, 0x68A844},
    {98, 0x84C038},  {125, 0xCCD848}, {131, 0xD4D848}, {138, 0xE0C830}, {157, 0xDC3030},
    {172, 0x683034}, {177, 0x403040}, {201, 0x3C3084}, {225, 0x3030E0}, {241, 0x30B4E4},
    {247, 0x30FCFC}, {248, 0x30FCFC}, {249, 0x00505C}, {255, 0x08585C},
};

constexpr Breakpoint kPalette4[] = {
    {0, 0x000000},  {1, 0x000018},   {7, 0x000028},   {23, 0x800000},  {39, 0xB40000},
    {57, 0xFC2400}, {140, 0xFCD000}, {188, 0xFCFC04}, {255, 0xFCFCFC},
};

// end points one past the last breakpoint, so tables of different lengths share the same loops.
struct Ramp {
    int index;
    const Breakpoint* begin;
    const Breakpoint* end;
};

const Ramp kRamps[] = {
    {2, std::begin(kPalette2), std::end(kPalette2)},
    {4, std::begin(kPalette4), std::end(kPalette4)},
};

// Together with kSmooth this names each of the twelve palettes once; one left out of both lists
// would escape the bend comparison.
constexpr int kIrregular[] = {1, 3, 6, 7, 8, 9, 10, 11};
constexpr int kSmooth[] = {0, 2, 4, 5};

// c is 0 for red, 1 for green and 2 for blue, giving shifts of 16, 8 and 0: channel 1 of 0x2C7854
// is 0x78.
int channel(std::uint32_t colour, int c) {
    return static_cast<int>((colour >> (16 - 8 * c)) & 0xFF);
}

std::uint32_t entry(int pal, int s) {
    const auto* e = palette[pal][s];
    return static_cast<std::uint32_t>(e[0]) << 16 | static_cast<std::uint32_t>(e[1]) << 8 | e[2];
}

std::string hex(std::uint32_t colour) {
    // Room for six digits and the terminating null; a colour of 24 bits never needs more.
    char text[8];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(colour));
    return text;
}

// One channel off the grid is enough to put the whole entry off it.
bool on_grid(int pal, int s) {
    for (int c = 0; c < 3; ++c) {
        if (palette[pal][s][c] % 4 != 0 || palette[pal][s][c] > 252) return false;
    }
    return true;
}

// Mean over entries 2..254 of |previous − 2·this + next|, summed over the
// channels: near zero along any straight run, however steep.
double mean_bend(int pal) {
    double sum = 0;
    // Entry 1 is left out because its bend would include the jump from the fixed black of entry 0;
    // entry 255 has no successor.
    for (int s = 2; s < kPaletteEntries - 1; ++s) {
        for (int c = 0; c < 3; ++c) {
            // The values 10, 20, 30 add 0, while 10, 20, 10 add |10 - 40 + 10| = 20.
            sum += std::abs(palette[pal][s - 1][c] - 2 * palette[pal][s][c] + palette[pal][s + 1][c]);
        }
    }
    // Entries 2 to 254 are 253 in number, hence the 3; the channels are summed, not averaged.
    return sum / (kPaletteEntries - 3);
}

TEST(PaletteSamples, EveryPaletteHasItsReferenceColours) {
    for (int pal = 0; pal < kPalettes; ++pal) {
        for (int i = 0; i < 8; ++i) {
            const int s = kSampleEntries[i];
            EXPECT_EQ(hex(entry(pal, s)), hex(kSamples[pal][i])) << "palette " << pal << " entry " << s;
        }
    }
}

TEST(PaletteSamples, EntryZeroIsBlackEverywhereEvenBesideBrightEntryOne) {
    for (int pal = 0; pal < kPalettes; ++pal) {
        EXPECT_EQ(hex(entry(pal, 0)), "000000") << "palette " << pal;
    }
    // Bright colours right next to the black show that it is confined to entry 0 in these
    // palettes.
    EXPECT_EQ(hex(entry(10, 1)), "DFCDB7");
    EXPECT_EQ(hex(entry(11, 1)), "D0E7C5");
}

TEST(PaletteRamps, BreakpointsAreExact) {
    for (const Ramp& ramp : kRamps) {
        for (const Breakpoint* b = ramp.begin; b != ramp.end; ++b) {
            EXPECT_EQ(hex(entry(ramp.index, b->entry)), hex(b->colour))
                << "palette " << ramp.index << " entry " << b->entry;
        }
    }
}

TEST(PaletteRamps, EntriesBetweenBreakpointsFollowTheLinearBlendWithin4) {
    for (const Ramp& ramp : kRamps) {
        for (const Breakpoint* a = ramp.begin; a + 1 != ramp.end; ++a) {
            const Breakpoint* b = a + 1;
            // Both ends are excluded, as the breakpoints have their own exact test; for adjacent
            // breakpoints the loop does nothing.
            for (int s = a->entry + 1; s < b->entry; ++s) {
                // In palette 4, entry 15 lies halfway between 7 and 23, so t is 0.5: red should be
                // near 64 (0 to 128) and blue near 20 (40 to 0).
                const double t = double(s - a->entry) / (b->entry - a->entry);
                for (int c = 0; c < 3; ++c) {
                    const double want = channel(a->colour, c) + (channel(b->colour, c) - channel(a->colour, c)) * t;
                    EXPECT_LE(std::fabs(palette[ramp.index][s][c] - want), 4.0)
                        << "palette " << ramp.index << " entry " << s << " channel " << c;
                }
            }
        }
    }
}

TEST(PaletteRamps, Palette2EndsInDarkTealNotCyan) {
    EXPECT_EQ(hex(entry(2, 248)), "30FCFC");
    // Starts after the last bright entry, so a ramp that stays cyan for even one entry longer
    // fails.
    for (int s = 249; s < kPaletteEntries; ++s) {
        const std::uint32_t colour = entry(2, s);
        EXPECT_LE(channel(colour, 0), 0x10) << "entry " << s;
        EXPECT_LE(channel(colour, 1), 0x60) << "entry " << s;
        EXPECT_LE(channel(colour, 2), 0x60) << "entry " << s;
    }
}

// Catches small changes that the blend test's tolerance of 4 would let through.
TEST(PaletteGrid, Palettes2And4KeepToMultiplesOf4UpTo252) {
    for (int pal : {2, 4}) {
        for (int s = 0; s < kPaletteEntries; ++s) {
            EXPECT_TRUE(on_grid(pal, s)) << "palette " << pal << " entry " << s << " " << hex(entry(pal, s));
        }
    }
}

// The count is exact, so rounding the palette onto the grid fails just as a new stray entry does.
TEST(PaletteGrid, Palette0LeavesTheGridInExactlyEightEntries) {
    int off_grid = 0;
    for (int s = 0; s < kPaletteEntries; ++s) {
        off_grid += on_grid(0, s) ? 0 : 1;
    }
    EXPECT_EQ(off_grid, 8);
}

TEST(PaletteHueCircle, FollowsThePhaseShiftedCosinesWithin2) {
    constexpr double kPi = 3.14159265358979323846;
    constexpr double kPhase[3] = {59.2, 144.6, 230.0};
    // Entry 0 is skipped: it is black and not part of the circle.
    for (int s = 1; s < kPaletteEntries; ++s) {
        for (int c = 0; c < 3; ++c) {
            // The cosine's -1 to 1 becomes 0 to 255, and floor(x + 0.5) rounds to the nearest
            // whole number. Channel 2 peaks at entry 230, where the cosine is 1 and the result is
            // floor(255.5) = 255.
            const double want = std::floor(127.5 + 127.5 * std::cos(2 * kPi * (s - kPhase[c]) / 256) + 0.5);
            EXPECT_LE(std::fabs(palette[5][s][c] - want), 2.0) << "entry " << s << " channel " << c;
        }
    }
}

TEST(PaletteCharacter, IrregularPalettesBendFarMoreThanTheRamps) {
    double smooth_worst = 0;
    for (int pal : kSmooth) {
        // Keeps the largest bend among the smooth palettes, so the threshold below holds against
        // the least even of them.
        smooth_worst = std::max(smooth_worst, mean_bend(pal));
    }
    for (int pal : kIrregular) {
        EXPECT_GT(mean_bend(pal), 4 * smooth_worst) << "palette " << pal << " reads as a ramp";
    }
}

TEST(PaletteCharacter, Palette1HasPureBlackBandsAt34To36And98To99) {
    for (int s : {34, 35, 36, 98, 99}) {
        EXPECT_EQ(hex(entry(1, s)), "000000") << "entry " << s;
    }
    // The entries bordering each band must have some colour, which pins the bands' width as well
    // as their position.
    for (int s : {33, 37, 97, 100}) {
        EXPECT_NE(hex(entry(1, s)), "000000") << "entry " << s << " widens a band";
    }
}

}  // namespace
