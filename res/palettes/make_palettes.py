#!/usr/bin/env python3
"""Builds the twelve flame palettes and writes them out.

    python3 res/palettes/make_palettes.py

writes src/engine/palettes.cpp (the constant table) and res/palettes/palettes.png
(a preview: one row of 256 cells, 4 x 8 pixels each, per palette). Standard
library only. The output depends on nothing but this file: the irregular
palettes come from fixed seeds.

Three kinds of palette:
  - ramps (0, 2, 4): piecewise-linear runs between stops, values on a 4-step grid;
  - the hue circle (5): three phase-shifted cosines;
  - irregular (1, 3, 6-11): every entry drawn at random from a family of colour
    clusters that can change along the palette (bands), so neighbouring
    entries are unrelated.
Every palette is then pinned to its eight reference colours at entries
32, 64, ..., 224 and 255, and entry 0 is black.
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pngwrite import png_bytes  # noqa: E402

ENTRIES = 256
SAMPLE_ENTRIES = (32, 64, 96, 128, 160, 192, 224, 255)

# Reference colours at SAMPLE_ENTRIES, per palette.
SAMPLES = [
    (0x90FCFC, 0x205878, 0xA0A0A0, 0xF60088, 0x0858FC, 0x502C00, 0xFCB0FC, 0x100040),
    (0x300D15, 0x765538, 0x170000, 0x957250, 0x785B26, 0x76503D, 0x8E5946, 0x948064),
    (0x2C7454, 0x549448, 0x80BC3C, 0xD0D84C, 0xC83030, 0x40306C, 0x3430DC, 0x08585C),
    (0xAE7249, 0x3F363D, 0x3D3240, 0x7B5846, 0x4A3242, 0x3E2D3C, 0x3D4D64, 0x422935),
    (0x9C0000, 0xFC3400, 0xFC7400, 0xFCB800, 0xFCE000, 0xFCFC14, 0xFCFC88, 0xFCFCFC),
    (0xE30993, 0xFE4C34, 0xCFAE01, 0x71F519, 0x1BF66D, 0x01B1CC, 0x314FFE, 0x8D0BE6),
    (0x24697A, 0x79A5A0, 0x387183, 0x5C8171, 0x587971, 0x58817A, 0x447167, 0x50797A),
    (0xA95C7B, 0xDA70A1, 0x91857A, 0xC66597, 0xBE6484, 0x8D685E, 0x994C7A, 0xA6547B),
    (0x597142, 0x89815E, 0x081000, 0x102C12, 0x0C1809, 0xA6BA8D, 0x4C6938, 0x757D71),
    (0xA62356, 0x303425, 0x171812, 0xA22B4C, 0x921326, 0x515D12, 0x921513, 0x44171C),
    (0x3C292D, 0x736A57, 0x725D46, 0xC4A98A, 0xC9B9A0, 0x765839, 0x7B6048, 0x8A6C4E),
    (0x3A2020, 0xEDF2F8, 0xEDF2ED, 0x053300, 0xD0FEFE, 0x87987C, 0x609333, 0x607C1C),
]


def rgb(hex_colour):
    return ((hex_colour >> 16) & 0xFF, (hex_colour >> 8) & 0xFF, hex_colour & 0xFF)


# ---------------------------------------------------------------- ramps

def on_grid(v):
    """Nearest multiple of 4, at most 252."""
    return min(252, 4 * math.floor(v / 4 + 0.5))


def blend(stops, quantise):
    """Entries between consecutive (entry, colour) stops, linearly blended.

    A stop given as (entry, colour, True) keeps its exact colour; every other
    entry is passed through quantise."""
    out = {}
    for (a, ca, *keep_a), (b, cb, *_) in zip(stops, stops[1:]):
        ca, cb = rgb(ca), rgb(cb)
        for s in range(a, b + 1):
            t = (s - a) / (b - a)
            out[s] = tuple(quantise(u + (v - u) * t) for u, v in zip(ca, cb))
        if keep_a:
            out[a] = ca
    last = stops[-1]
    out[last[0]] = rgb(last[1]) if len(last) > 2 else tuple(quantise(v) for v in rgb(last[1]))
    return out


# Palette 0: eight bands, each a short ramp on the 4-step grid. Each band's
# signature colour (marked True) was set by eye and sits off the grid; the
# seven other stops and every blended entry are on it. Bands end where the
# next begins with a jump.
PALETTE0_BANDS = [
    # black, blue, cyan, white
    [(0, 0x000000), (12, 0x0000FC), (24, 0x00F2FA, True), (32, 0x90FCFC), (39, 0xFCFCFC)],
    # white, pale green, dark teal, aqua, pale yellow
    [(40, 0xF0FCF0), (48, 0xA8E8B0), (64, 0x205878), (78, 0x2ED8D2, True), (90, 0xF8F8A0)],
    # grey ramp down to near-black
    [(91, 0xD4D4D4), (96, 0xA0A0A0), (111, 0x0E0E0E, True)],
    # dark red, red, hot pink
    [(112, 0x440000), (120, 0xFC0000), (128, 0xF60088, True)],
    # pink, green
    [(129, 0xFCB4D8), (149, 0x4AF046, True)],
    # green, blue, violet, dark purple
    [(150, 0x08A020), (160, 0x0858FC), (168, 0x2020FC), (176, 0x8A2BE2, True), (186, 0x300048)],
    # dark brown, orange, yellow, white
    [(187, 0x301800), (192, 0x502C00), (202, 0xFF8C00, True), (212, 0xFCF000), (219, 0xFCFCFC)],
    # white, magenta, crimson, dark purple
    [(220, 0xFCF4FC), (224, 0xFCB0FC), (232, 0xFF00FF, True), (242, 0xD4103C), (255, 0x100040)],
]

PALETTE2_BREAKPOINTS = [
    (0, 0x000000), (1, 0x085858), (34, 0x2C7854), (55, 0x448C4C), (79, 0x68A844),
    (98, 0x84C038), (125, 0xCCD848), (131, 0xD4D848), (138, 0xE0C830), (157, 0xDC3030),
    (172, 0x683034), (177, 0x403040), (201, 0x3C3084), (225, 0x3030E0), (241, 0x30B4E4),
    (247, 0x30FCFC), (248, 0x30FCFC), (249, 0x00505C), (255, 0x08585C),
]

PALETTE4_BREAKPOINTS = [
    (0, 0x000000), (1, 0x000018), (7, 0x000028), (23, 0x800000), (39, 0xB40000),
    (57, 0xFC2400), (140, 0xFCD000), (188, 0xFCFC04), (255, 0xFCFCFC),
]


def banded_ramp(bands):
    out = {}
    for stops in bands:
        out.update(blend(stops, on_grid))
    return [out[s] for s in range(ENTRIES)]


def ramp(breakpoints):
    out = blend(breakpoints, on_grid)
    return [out[s] for s in range(ENTRIES)]


# ---------------------------------------------------------------- hue circle

HUE_PHASES = (59.2, 144.6, 230.0)


def hue_circle():
    def channel(s, phase):
        return math.floor(127.5 + 127.5 * math.cos(2 * math.pi * (s - phase) / 256) + 0.5)
    return [(0, 0, 0)] + [tuple(channel(s, ph) for ph in HUE_PHASES) for s in range(1, ENTRIES)]


# ---------------------------------------------------------------- irregular

class Cluster:
    """A colour with its scatter: a relative brightness spread and a per-channel spread."""

    def __init__(self, hex_colour, light=0.18, chroma=8.0):
        self.colour = rgb(hex_colour)
        self.light = light
        self.chroma = chroma

    def draw(self, rng):
        k = max(0.2, 1 + rng.gauss(0, self.light))
        return tuple(max(0, min(255, round(c * k + rng.gauss(0, self.chroma))))
                     for c in self.colour)


def irregular(seed, base, bands=(), fixed=None):
    """An irregular palette: entry s draws a cluster from the mixture of the
    last band covering s (or from base), weighted, then scatters it.

    base and each band's mixture are lists of (weight, Cluster); bands are
    (first, last, mixture); fixed maps entries to exact colours."""
    rng = random.Random(seed)
    out = [(0, 0, 0)]
    for s in range(1, ENTRIES):
        mixture = base
        for first, last, band_mixture in bands:
            if first <= s <= last:
                mixture = band_mixture
        weights = [w for w, _ in mixture]
        cluster = rng.choices([c for _, c in mixture], weights)[0]
        out.append(cluster.draw(rng))
    for s, colour in (fixed or {}).items():
        out[s] = rgb(colour)
    return out


def alternating(first_family, runs):
    """Bands that switch between two mixtures at each run boundary."""
    bands, start, family = [], 1, 0
    for end in runs:
        bands.append((start, end, first_family[family]))
        start, family = end + 1, 1 - family
    return bands


def palette1():
    """Warm browns, dark overall, two pure-black bands, grey-beige patches."""
    base = [
        (3, Cluster(0x6E3424)),          # reddish brown
        (3, Cluster(0x4A2C1E)),          # chocolate
        (2, Cluster(0x94724E, 0.12)),    # tan
        (1, Cluster(0x7C5C2C, 0.12)),    # ochre brown
        (3, Cluster(0x2E1014, 0.3)),     # dark maroon
        (1.5, Cluster(0x1A0806, 0.4, 4)),  # near-black red
    ]
    beige = [(3, Cluster(0x9A9080, 0.1, 6)), (2, Cluster(0x857C6C, 0.1, 6)), (1, base[2][1])]
    bands = [(70, 73, beige), (148, 151, beige), (236, 239, beige), (252, 255, beige)]
    black = {s: 0x000000 for s in (34, 35, 36, 98, 99)}
    return irregular(101, base, bands, black)


def palette3():
    """Dusky purples and greyish mauves; a bright peach band and a red band."""
    base = [
        (4, Cluster(0x3E2D3C, 0.15, 5)),   # dusky purple
        (2, Cluster(0x58304E, 0.15, 6)),   # plum
        (2, Cluster(0x6E5866, 0.12, 6)),   # greyish mauve
        (2, Cluster(0x281C28, 0.2, 4)),    # deep purple
        (0.7, Cluster(0x3D4D64, 0.12, 5)), # dusky slate
        (0.6, Cluster(0x7B5846, 0.12, 6)), # mauve brown
    ]
    peach = [
        (3, Cluster(0xE8A47C, 0.1, 8)), (2, Cluster(0xD08868, 0.1, 8)),
        (2, Cluster(0xAE7249, 0.1, 8)), (1, Cluster(0xF4C098, 0.06, 8)), (1, base[0][1]),
    ]
    red = [(3, Cluster(0xB4202C, 0.15, 8)), (2, Cluster(0x801828, 0.15, 6)), (1, base[1][1])]
    return irregular(303, base, [(19, 41, peach), (164, 177, red)])


def palette6():
    """Muted grey-greens, teals and slate blues; dark-teal and pale-mint bands."""
    base = [
        (3, Cluster(0x5C8171, 0.12, 6)),   # grey-green
        (2, Cluster(0x6E8C78, 0.12, 6)),   # sage
        (3, Cluster(0x3C7480, 0.14, 6)),   # teal
        (2, Cluster(0x4C6A84, 0.12, 6)),   # slate blue
        (2, Cluster(0x587971, 0.1, 5)),    # grey
    ]
    dark_teal = [(3, Cluster(0x1C4A50, 0.15, 5)), (2, Cluster(0x24404A, 0.15, 5))]
    mint = [(3, Cluster(0xA8D4C0, 0.06, 6)), (2, Cluster(0xBCE2CE, 0.05, 5)), (1, base[0][1])]
    bands = [(20, 26, dark_teal), (57, 63, mint), (110, 115, dark_teal),
             (139, 143, mint), (199, 204, dark_teal), (229, 233, mint)]
    return irregular(606, base, bands)


def palette7():
    """Dusty pinks and rose-mauves with grey-browns; bright-pink and pale-pink bands."""
    base = [
        (3, Cluster(0xAC6080, 0.12, 7)),   # dusty pink
        (3, Cluster(0x9A5478, 0.12, 7)),   # rose mauve
        (2, Cluster(0x8D685E, 0.12, 6)),   # grey brown
        (1.5, Cluster(0x91857A, 0.1, 6)),  # warm grey
        (1, Cluster(0x7A4060, 0.15, 6)),   # dark rose
    ]
    bright = [(3, Cluster(0xE070A8, 0.08, 8)), (2, Cluster(0xF088B8, 0.06, 8)), (1, base[0][1])]
    pale = [(3, Cluster(0xF0C8D4, 0.04, 6)), (2, Cluster(0xE4B0C4, 0.05, 6)), (1, base[0][1])]
    bands = [(60, 67, bright), (100, 104, pale), (148, 153, bright), (200, 206, pale)]
    return irregular(707, base, bands)


def palette8():
    """Foliage: dark greens and olives, near-black shadow, pale highlights, a blue-grey band."""
    green = Cluster(0x2C4424, 0.2, 5)
    olive = Cluster(0x5A6C3C, 0.15, 6)
    shadow = Cluster(0x0C1808, 0.4, 3)
    mid = Cluster(0x4C6938, 0.15, 6)
    grey_olive = Cluster(0x7E7E64, 0.12, 6)
    highlight = Cluster(0xA8BC8C, 0.08, 7)
    lit = [(3, green), (3, olive), (2, mid), (1.5, grey_olive), (1, highlight), (1.5, shadow)]
    dark = [(3, green), (1, olive), (1, mid), (4, shadow), (0.4, highlight)]
    blue_grey = [(3, Cluster(0x2C3440, 0.12, 4)), (2, Cluster(0x3A4450, 0.1, 4)), (1, shadow)]
    bands = [(86, 172, dark), (196, 205, blue_grey)]
    return irregular(808, lit, bands)


def palette9():
    """Crimson and wine reds in runs alternating with dark greens, a few pale patches."""
    reds = [
        (3, Cluster(0xA0234C, 0.12, 7)),   # crimson
        (3, Cluster(0x6E1A2E, 0.15, 6)),   # wine
        (2, Cluster(0x921420, 0.12, 6)),   # deep red
        (1, Cluster(0x44171C, 0.2, 4)),    # dark wine
        (0.6, Cluster(0x303425, 0.2, 4)),  # a stray green
    ]
    greens = [
        (3, Cluster(0x303425, 0.2, 4)),    # dark green
        (2, Cluster(0x515D12, 0.15, 6)),   # olive green
        (2, Cluster(0x171812, 0.3, 3)),    # near-black green
        (2, Cluster(0x3A4A20, 0.15, 5)),   # moss
        (0.5, Cluster(0x6E1A2E, 0.15, 6)), # a stray wine
    ]
    runs = [9, 17, 38, 45, 55, 70, 80, 101, 108, 116, 135, 143, 165, 173, 181, 198, 205,
            213, 230, 240, 255]
    bands = alternating((reds, greens), runs)
    grey_blue = [(1, Cluster(0xA8B4C8, 0.05, 6))]
    pink = [(1, Cluster(0xDCA0B4, 0.05, 8))]
    bands += [(84, 86, grey_blue), (186, 187, grey_blue), (120, 121, pink), (246, 248, pink)]
    return irregular(909, reds, bands)


def palette10():
    """Earthy browns, tans and beige; dark plum-brown bands; cream at the start."""
    base = [
        (3, Cluster(0x765839, 0.12, 6)),   # brown
        (3, Cluster(0x7B6048, 0.12, 6)),   # mid brown
        (2, Cluster(0xA88C68, 0.1, 6)),    # tan
        (1.5, Cluster(0xC9B9A0, 0.06, 6)), # beige
        (1.5, Cluster(0xC4A98A, 0.08, 6)), # light tan
        (2, Cluster(0x736A57, 0.1, 5)),    # grey brown
    ]
    cream = [(3, Cluster(0xE4D4BC, 0.04, 6)), (2, Cluster(0xF0E4D0, 0.03, 5)),
             (2, Cluster(0xD8C4A8, 0.05, 6))]
    plum = [(3, Cluster(0x3C292D, 0.15, 4)), (2, Cluster(0x4A2E34, 0.15, 4)),
            (2, Cluster(0x32222A, 0.15, 3))]
    bands = [(1, 12, cream), (28, 36, plum), (100, 106, plum), (176, 182, plum), (238, 243, plum)]
    return irregular(1010, base, bands, {1: 0xDFCDB7})


def palette11():
    """Pale stretches (near-white, lavender, ice blue) alternating with greens; red-brown spots."""
    pale = [
        (3, Cluster(0xEDF2F0, 0.02, 6)),   # near-white
        (2, Cluster(0xD8D0EC, 0.03, 7)),   # pale lavender
        (2, Cluster(0xD0F0FE, 0.03, 7)),   # ice blue
        (1, Cluster(0xD0E7C5, 0.03, 6)),   # pale green
    ]
    greens = [
        (2, Cluster(0x607C1C, 0.12, 6)),   # olive
        (2, Cluster(0x609333, 0.12, 7)),   # green
        (1.5, Cluster(0x87987C, 0.08, 6)), # grey olive
        (2, Cluster(0x1E4A14, 0.2, 5)),    # forest
        (1.5, Cluster(0x053300, 0.3, 3)),  # dark forest
    ]
    runs = [14, 28, 44, 56, 78, 88, 104, 140, 168, 180, 186, 200, 210, 255]
    bands = alternating((pale, greens), runs)
    spot = [(1, Cluster(0x3A2020, 0.15, 4))]
    bands += [(s, s, spot) for s in (61, 117, 175, 233, 245)]
    return irregular(1111, pale, bands, {1: 0xD0E7C5})


# ---------------------------------------------------------------- the table

def build():
    palettes = [
        banded_ramp(PALETTE0_BANDS), palette1(), ramp(PALETTE2_BREAKPOINTS), palette3(),
        ramp(PALETTE4_BREAKPOINTS), hue_circle(), palette6(), palette7(),
        palette8(), palette9(), palette10(), palette11(),
    ]
    for entries, samples in zip(palettes, SAMPLES):
        for s, colour in zip(SAMPLE_ENTRIES, samples):
            entries[s] = rgb(colour)
        entries[0] = (0, 0, 0)
    return palettes


NAMES = [
    "eight hard-edged bands: blue-cyan-white, pale green-teal-aqua-yellow, grey, red-pink, "
    "pink-green, green-blue-violet, brown-orange-yellow-white, white-magenta-crimson-purple",
    "warm browns, dark, black bands at 34-36 and 98-99",
    "one sweep from dark teal through yellow, red and indigo to cyan, then dark teal",
    "dusky purples and mauves, peach band at 19-41, red band at 164-177",
    "fire: dark navy, red, orange, yellow, white",
    "full-saturation hue circle",
    "grey-greens, teals and slate blues, dark-teal and pale-mint bands",
    "dusty pinks and rose-mauves, bright-pink and pale-pink bands",
    "foliage greens and olives, dark middle, blue-grey band at 196-205",
    "crimson and wine runs alternating with dark greens",
    "earthy browns and tans, cream start, dark plum-brown bands",
    "near-white, lavender and ice-blue stretches alternating with greens",
]


def cpp_source(palettes):
    lines = [
        "// The twelve flame palettes, 256 colours each, red, green, blue.",
        "// Generated by res/palettes/make_palettes.py; edit that and rerun it.",
        '#include "VelkFlameSS.h"',
        "",
        "namespace velk {",
        "",
        "constexpr std::uint8_t palette[kPalettes][kPaletteEntries][3] = {",
    ]
    for n, entries in enumerate(palettes):
        lines.append(f"    // {n}: {NAMES[n]}")
        lines.append("    {")
        for row in range(0, ENTRIES, 8):
            cells = ",".join("{0x%02X,0x%02X,0x%02X}" % c for c in entries[row:row + 8])
            lines.append(f"        {cells},")
        lines.append("    },")
    lines += ["};", "", "}  // namespace velk", ""]
    return "\n".join(lines)


def preview(palettes, cell_w=4, cell_h=8):
    rows = []
    for entries in palettes:
        row = [c for c in entries for _ in range(cell_w)]
        rows += [row] * cell_h
    return png_bytes(rows, ENTRIES * cell_w, len(palettes) * cell_h)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    repo = os.path.dirname(os.path.dirname(here))
    palettes = build()
    with open(os.path.join(repo, "src", "engine", "palettes.cpp"), "w") as f:
        f.write(cpp_source(palettes))
    with open(os.path.join(here, "palettes.png"), "wb") as f:
        f.write(preview(palettes))


if __name__ == "__main__":
    main()
