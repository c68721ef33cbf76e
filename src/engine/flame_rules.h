// The flame's rules as plain numbers: the sizes of its records and tables and
// the limits of its chaos game, for the engine's pass and for every renderer
// that iterates the same flames. Constants only, so that code built for any
// instruction set may include it.
#pragma once

namespace velk {

constexpr int kSlots = 6;             // transform slots of a flame
constexpr int kVariations = 7;        // variations a slot weighs
constexpr int kPalettes = 12;         // palettes a flame may take
// Colours a palette holds: a colour coordinate c of 0 to 1 takes entry ⌊256·c⌋,
// and 1 the last.
constexpr int kPaletteEntries = 256;

// Entries of the selection table: each step draws one (the draw modulo 100)
// and applies its slot; a slot fills a share of them in proportion to its density.
constexpr int kSelectionEntries = 100;

// A point whose x or y lies beyond ±kEscape has escaped: its walk ends there.
constexpr double kEscape = 1000000.0;

// Horseshoe and polar take the angle of (tx, ty) only outside the ±kAngleGuard
// square, where it is defined; inside it the angle is 0.
constexpr double kAngleGuard = 1e-10;

// 1/π, which scales polar's angle to −1 … 1.
constexpr double kOneOverPi = 0.3183098861837907;

// Spherical divides by r² + kSphericalOffset, never by 0.
constexpr double kSphericalOffset = 1e-6;

}  // namespace velk
