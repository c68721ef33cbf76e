// Hits waiting for their tile of the histogram. Each chunk's hits, sorted by
// tile, are appended to the tiles' bins, and a bin is added to the histogram
// only when it is full or the render asks: a tile then takes many hits while
// its cells are in the cache, where added one chunk at a time nearly every
// hit would fetch its cell from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "histogram.h"

namespace velk {

// A full bin holds a hit for every fourth cell of its tile: larger bins would
// keep more hits per cache line of cells, but measured slower, their own
// memory then falling out of the caches (bench/accumulate_bench).
constexpr std::size_t kBinHits = kTileCells / 4;

class TileBins {
public:
    // Empty bins of `room` hits (at most kBinHits) for a histogram of `cells`
    // cells; their memory is touched only as hits arrive.
    TileBins(std::uint64_t cells, std::size_t room);

    std::size_t tiles() const { return tiles_; }

    // Appends tile `tile`'s hits first to last − 1, in order, after the hits
    // its bin holds, adding the bin to the histogram first when they do not
    // fit. Threads may append at once, to any tiles. False if a cell that
    // took hits here has reached the cap (see Histogram::add_tile()).
    bool append(std::size_t tile, const TileHit* first, const TileHit* last, Histogram& histogram,
                const std::uint8_t (*colours)[3]);

    // Adds tile `tile`'s bin to the histogram and empties it; false as append().
    bool flush(std::size_t tile, Histogram& histogram, const std::uint8_t (*colours)[3]);

    // Empties every bin, adding nothing.
    void clear();

    // Bytes of bins for a histogram of `cells` cells with `room` hits a bin.
    static std::uint64_t bytes(std::uint64_t cells, std::size_t room);

private:
    struct Bin {
        std::mutex lock;
        std::size_t filled = 0;
    };

    TileHit* hits(std::size_t tile) { return hits_.get() + tile * room_; }
    bool add_bin(std::size_t tile, Bin& bin, Histogram& histogram, const std::uint8_t (*colours)[3]);

    std::size_t tiles_;
    std::size_t room_;
    std::unique_ptr<Bin[]> bins_;
    std::unique_ptr<TileHit[]> hits_;
};

}  // namespace velk
