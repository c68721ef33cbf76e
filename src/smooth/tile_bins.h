// Hits waiting for their tile of the histogram. Each thread drops its hits
// into bins of its own, one per tile, and adds a bin to the histogram only
// when it is full or the render asks: a tile then takes many hits while its
// cells are in the cache, where added as they come nearly every hit would
// fetch its cell from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "histogram.h"

namespace velk {

// A full bin holds a hit for every fourth cell of its tile: larger bins would
// keep more hits per cache line of cells, but their own memory would fall out
// of the caches (bench/accumulate_bench).
constexpr std::size_t kBinHits = kTileCells / 4;

class TileBins {
public:
    // Empty bins of `room` hits (at most kBinHits) for each of `threads`
    // threads and each tile of a histogram of `cells` cells; their memory is
    // touched only as hits arrive.
    TileBins(std::uint64_t cells, std::size_t room, int threads);

    std::size_t tiles() const { return tiles_; }

    // Drops hits first to last − 1 that land in tiles first_tile to
    // last_tile − 1 into thread `thread`'s bins, in order, adding each bin to
    // the histogram as it fills, under its tile's lock (other threads may add
    // theirs). False if a cell has reached the cap (see Histogram::add_tile()).
    bool drop(int thread, const HitRecord* first, const HitRecord* last, std::size_t first_tile,
              std::size_t last_tile, Histogram& histogram, const std::uint8_t (*colours)[3]);

    // Adds all of thread `thread`'s bins to the histogram and empties them;
    // false as drop().
    bool flush(int thread, Histogram& histogram, const std::uint8_t (*colours)[3]);

    // Empties every bin, adding nothing.
    void clear();

    // Bytes of bins for `threads` threads and a histogram of `cells` cells
    // with `room` hits a bin.
    static std::uint64_t bytes(std::uint64_t cells, std::size_t room, int threads);

private:
    bool add_bin(int thread, std::size_t tile, Histogram& histogram, const std::uint8_t (*colours)[3]);

    std::size_t tiles_;
    std::size_t room_;
    std::unique_ptr<std::mutex[]> locks_;    // one per tile
    std::vector<std::uint32_t> filled_;      // thread t's bin of tile i holds filled_[t · tiles_ + i] hits
    std::unique_ptr<TileHit[]> hits_;        // from hits_[(t · tiles_ + i) · room_]
};

}  // namespace velk
