// The quality render's chaos game: a captured flame iterated from a random
// stream of its own, each point inside the view handed on as a hit record.
#pragma once

#include <cstdint>
#include <vector>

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

// Hit records sorted by cell into bands of cells, so that each band can be
// added to the histogram on its own: cell c goes to band c · band_scale,
// truncated (a multiply where a division would cost ten times as much).
struct HitBands {
    double band_scale = 0;
    std::vector<std::vector<HitRecord>> bands;

    void add(std::uint64_t cell, std::uint32_t slot)
    {
        std::size_t band = static_cast<std::size_t>(static_cast<double>(cell) * band_scale);
        band = band < bands.size() ? band : bands.size() - 1;
        bands[band].push_back(hit_record(cell, slot));
    }
};

// A histogram's shape over the flame's view.
struct Grid {
    std::int64_t columns;
    std::int64_t rows;
};

// Runs `samples` iterations of flame after a warm-up, drawing from stream,
// and adds a record to hits for every point inside the view. A point that
// leaves the ±1000000 box starts again from a fresh random point and a new
// warm-up, neither counted; a chunk that has spent as many warm-up iterations
// as samples gives up (the flame escapes as fast as it is restarted).
void sample_chunk(const FlameSnapshot& flame, Grid grid, SampleStream& stream, std::uint64_t samples,
                  HitBands& hits);

}  // namespace velk
