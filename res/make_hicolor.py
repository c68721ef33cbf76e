#!/usr/bin/env python3
"""Draws the desktop icon at the usual hicolor sizes from the window icon's design.

The same two-armed curl as make_icon.py, in full colour instead of 16 colours:
icons/hicolor/NxN/apps/velkflame.png for each size and, as vector paths,
icons/hicolor/scalable/apps/velkflame.svg. Run by hand; the outputs are
committed. Standard library only.
"""
import math
import os

from make_icon import (ARM_WIDTH, CENTRE, COOL, FIRE, GROWTH, R0, SIZE, TURNS,
                       pixel, ramp)
from pngwrite import png_bytes

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
ARMS = ((0.0, FIRE), (math.pi, COOL))
SEGMENTS = 72                      # straight pieces per arm in the SVG
LAYERS = (0.0, 0.4, 0.75)          # closeness at which each SVG band starts


def render_png(size):
    """size x size rows of (r, g, b): the design's 32-unit square, supersampled."""
    n = max(2, 192 // size)
    return [[tuple(round(v) for v in pixel(x, y, n, SIZE / size)) for x in range(size)]
            for y in range(size)]


def spiral_point(theta, arm_angle, log_offset):
    """Point of an arm at winding angle theta, log_offset away from its centre line."""
    r = R0 * math.exp(GROWTH * theta + log_offset)
    a = theta + arm_angle
    return CENTRE[0] + r * math.cos(a), CENTRE[1] + r * math.sin(a)


def band_polygons(arm_angle, stops, closeness):
    """SVG polygons of the part of one arm at least this close to its centre line."""
    half = ARM_WIDTH * (1.0 - closeness)
    shown = closeness + (1.0 - closeness) / 3
    weight = min(1.0, 0.35 + shown * 1.4)
    span = 2 * math.pi * TURNS
    polygons = []
    for i in range(SEGMENTS):
        t0, t1 = -span * i / SEGMENTS, -span * (i + 1.02) / SEGMENTS
        progress = (i + 0.5) / SEGMENTS
        c = ramp(stops, 0.25 + 0.75 * (0.6 * progress + 0.4 * shown))
        colour = "#%02x%02x%02x" % tuple(round(v * weight) for v in c)
        corners = (spiral_point(t0, arm_angle, -half), spiral_point(t1, arm_angle, -half),
                   spiral_point(t1, arm_angle, half), spiral_point(t0, arm_angle, half))
        points = " ".join("%.2f,%.2f" % p for p in corners)
        polygons.append('<polygon fill="%s" points="%s"/>' % (colour, points))
    return polygons


def svg_text():
    """The icon as an SVG document: black square, two banded arms, a white core glow."""
    body = ['<rect width="%d" height="%d" fill="#000"/>' % (SIZE, SIZE)]
    for closeness in LAYERS:
        for angle, stops in ARMS:
            body += band_polygons(angle, stops, closeness)
    body.append('<circle cx="%.1f" cy="%.1f" r="3.5" fill="url(#glow)"/>' % CENTRE)
    glow = ('<defs><radialGradient id="glow"><stop offset="0" stop-color="#fff"/>'
            '<stop offset="0.45" stop-color="#fff" stop-opacity="0.45"/>'
            '<stop offset="1" stop-color="#fff" stop-opacity="0"/></radialGradient></defs>')
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            % (SIZE, SIZE, SIZE, SIZE) + glow + "\n" + "\n".join(body) + "\n</svg>\n")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    base = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons", "hicolor")
    for size in SIZES:
        png = png_bytes(render_png(size), size, size)
        write(os.path.join(base, "%dx%d" % (size, size), "apps", "velkflame.png"), png)
    write(os.path.join(base, "scalable", "apps", "velkflame.svg"), svg_text().encode())


if __name__ == "__main__":
    main()
