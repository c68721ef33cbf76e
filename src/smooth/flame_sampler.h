// The quality render's chaos game: a captured flame iterated from a random
// stream of its own, each point inside the view handed on as a hit record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "VelkFlameSS.h"
#include "histogram.h"
#include "sample_stream.h"

namespace velk {

// One image's flame as the screen saver draws it: its slots, its selection
// table, its palette and its view.
struct FlameSnapshot {
    XFRM slots[kSlots];
    std::int32_t table[100];
    std::int32_t paletteindex;
    DRECT view;
};

// The flame the engine holds now; valid once the image's pass 0 has run.
FlameSnapshot snapshot_flame();

// A histogram's shape over the flame's view.
struct Grid {
    std::int64_t columns;
    std::int64_t rows;
};

// Runs `samples` iterations of flame after a warm-up, drawing from stream,
// and writes a record to hits (room for `samples`) for every point inside the
// view; returns how many it wrote. A point that
// leaves the ±1000000 box starts again from a fresh random point and a new
// warm-up, neither counted; a chunk that has spent as many warm-up iterations
// as samples gives up (the flame escapes as fast as it is restarted).
std::size_t sample_chunk(const FlameSnapshot& flame, Grid grid, SampleStream& stream, std::uint64_t samples,
                         HitRecord* hits);

}  // namespace velk
