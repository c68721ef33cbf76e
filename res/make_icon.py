#!/usr/bin/env python3
"""Draws the program icon: a glowing two-armed curl on black, 32 x 32, 16 colours.

Writes velkflame.ico (one icon group, one 32 x 32 4-bit image with AND mask)
and velkflame.png (the same image) next to this script. Standard library only.
"""
import math
import os
import struct

from pngwrite import png_bytes

SIZE = 32
SUPERSAMPLE = 6

# The 16 icon colours: black, a fire arm (dark red to white) and a cool arm
# (deep blue to pale cyan).
COLOURS = [
    (0x00, 0x00, 0x00),
    (0x3C, 0x04, 0x08), (0x80, 0x08, 0x04), (0xC0, 0x18, 0x00),
    (0xF4, 0x48, 0x00), (0xFC, 0x84, 0x00), (0xFC, 0xC0, 0x10),
    (0xFC, 0xF4, 0x70), (0xFF, 0xFF, 0xFF),
    (0x10, 0x0C, 0x40), (0x18, 0x28, 0x90), (0x20, 0x58, 0xE0),
    (0x30, 0x9C, 0xFC), (0x70, 0xE0, 0xFC), (0x6C, 0x10, 0x80),
    (0xC0, 0x30, 0xB0),
]
FIRE = [COLOURS[i] for i in (1, 2, 3, 4, 5, 6, 7, 8)]
COOL = [COLOURS[i] for i in (9, 14, 10, 11, 12, 13, 8)]

# Logarithmic spiral r = R0 * exp(GROWTH * theta), in pixels about the centre.
CENTRE = (15.6, 16.2)
R0 = 13.5
GROWTH = 0.22
TURNS = 1.6          # how far each arm winds in from the rim
ARM_WIDTH = 0.22     # half-width of an arm in log-radius units


def ramp(stops, t):
    """Colour at t in [0, 1] along a list of evenly spaced colour stops."""
    t = min(max(t, 0.0), 1.0) * (len(stops) - 1)
    i = min(int(t), len(stops) - 2)
    f = t - i
    return tuple(a + (b - a) * f for a, b in zip(stops[i], stops[i + 1]))


def arm_sample(px, py, arm_angle):
    """(closeness, progress) of a point to one spiral arm, or None off the arm.

    progress is 0 at the rim and 1 at the innermost end of the arm."""
    dx, dy = px - CENTRE[0], py - CENTRE[1]
    r = math.hypot(dx, dy)
    if r < 0.6:
        return None
    phi = math.atan2(dy, dx) - arm_angle
    # theta runs from 0 at the rim to -2*pi*TURNS inside; try each winding.
    best = None
    for k in range(-4, 2):
        theta = phi + 2 * math.pi * k
        if theta > 0 or theta < -2 * math.pi * TURNS:
            continue
        d = abs(math.log(r / R0) - GROWTH * theta)
        if best is None or d < best[0]:
            best = (d, -theta / (2 * math.pi * TURNS))
    if best is None or best[0] > ARM_WIDTH:
        return None
    return 1.0 - best[0] / ARM_WIDTH, best[1]


def shade(px, py):
    """Linear RGB of one sub-pixel: the brighter of the two arms, plus a core glow."""
    colour = [0.0, 0.0, 0.0]
    for angle, stops in ((0.0, FIRE), (math.pi, COOL)):
        hit = arm_sample(px, py, angle)
        if hit is None:
            continue
        closeness, progress = hit
        c = ramp(stops, 0.25 + 0.75 * (0.6 * progress + 0.4 * closeness))
        weight = min(1.0, 0.35 + closeness * 1.4)
        colour = [max(a, b * weight) for a, b in zip(colour, c)]
    glow = math.exp(-math.hypot(px - CENTRE[0], py - CENTRE[1]) ** 2 / 3.0)
    return [min(255.0, a + 255 * glow) for a in colour]


def nearest(colour):
    """Index of the icon colour closest to colour."""
    return min(range(len(COLOURS)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(colour, COLOURS[i])))


def pixel(x, y, n, unit=1.0):
    """Mean linear RGB of pixel (x, y) over n x n sub-pixels; a pixel is unit design units wide."""
    acc = [0.0, 0.0, 0.0]
    for sy in range(n):
        for sx in range(n):
            c = shade((x + (sx + 0.5) / n) * unit, (y + (sy + 0.5) / n) * unit)
            acc = [a + b for a, b in zip(acc, c)]
    return [a / (n * n) for a in acc]


def render():
    """32 x 32 rows of colour indices, top row first."""
    return [[nearest(pixel(x, y, SUPERSAMPLE)) for x in range(SIZE)] for y in range(SIZE)]


def ico_bytes(rows):
    """A one-image ICO: ICONDIR, one ICONDIRENTRY, BITMAPINFOHEADER (height doubled
    for the AND mask), 16-entry palette, 4-bit XOR bits bottom-up, 1-bit AND mask."""
    xor = bytearray()
    for row in reversed(rows):
        for i in range(0, SIZE, 2):
            xor.append(row[i] << 4 | row[i + 1])
    and_mask = bytes(SIZE // 8 * SIZE)  # every pixel opaque; rows are already 4-byte aligned
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in COLOURS)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0,
                         len(xor) + len(and_mask), 0, 0, 16, 0)
    image = header + colours + bytes(xor) + and_mask
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return icondir + entry + image


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    rows = render()
    with open(os.path.join(here, "velkflame.ico"), "wb") as f:
        f.write(ico_bytes(rows))
    pixels = [[COLOURS[i] for i in row] for row in rows]
    with open(os.path.join(here, "velkflame.png"), "wb") as f:
        f.write(png_bytes(pixels, SIZE, SIZE))


if __name__ == "__main__":
    main()
