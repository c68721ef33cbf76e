// Hits waiting for their tile of the histogram.
#include "tile_bins.h"

#include <algorithm>

namespace velk {

namespace {

// Hits in a cache line of a bin.
constexpr std::uint32_t kLineHits = 64 / sizeof(TileHit);

std::size_t tile_count(std::uint64_t cells)
{
    return static_cast<std::size_t>((cells + kTileCells - 1) / kTileCells);
}

}  // namespace

TileBins::TileBins(std::uint64_t cells, std::size_t room, int threads)
    : tiles_(tile_count(cells)), room_(std::min(room, kBinHits)), locks_(new std::mutex[tiles_]),
      filled_(tiles_ * static_cast<std::size_t>(threads)), hits_(new TileHit[filled_.size() * room_])
{
    advise_huge_pages(hits_.get(), filled_.size() * room_ * sizeof(TileHit));
}

bool TileBins::drop(int thread, const HitRecord* first, const HitRecord* last, std::size_t first_tile,
                    std::size_t last_tile, Histogram& histogram, const std::uint8_t (*colours)[3])
{
    const std::size_t own = static_cast<std::size_t>(thread) * tiles_;
    std::uint32_t* filled = filled_.data() + own;
    const std::size_t room = room_; // held here: add_bin() could change it, for all the compiler knows
    TileHit* hits = hits_.get() + own * room;
    bool below_cap = true;
    for (const HitRecord* hit = first; hit != last; hit++) {
        const std::size_t tile = tile_of(*hit);
        if (tile < first_tile || tile >= last_tile)
            continue;
        const std::uint32_t count = filled[tile] + 1;
        filled[tile] = count;
        TileHit* slot = hits + tile * room + (count - 1);
        *slot = tile_hit(*hit);
        // the bin's next line asked for on every hit: a test for a line's first
        // hit, taken one time in 16 at random, cost more in mispredictions
        __builtin_prefetch(slot + kLineHits, 1);
        if (count == room)
            below_cap &= add_bin(thread, tile, histogram, colours);
    }
    return below_cap;
}

bool TileBins::flush(int thread, Histogram& histogram, const std::uint8_t (*colours)[3])
{
    bool below_cap = true;
    for (std::size_t tile = 0; tile < tiles_; tile++)
        if (filled_[static_cast<std::size_t>(thread) * tiles_ + tile] > 0)
            below_cap &= add_bin(thread, tile, histogram, colours);
    return below_cap;
}

void TileBins::clear()
{
    std::fill(filled_.begin(), filled_.end(), 0);
}

std::uint64_t TileBins::bytes(std::uint64_t cells, std::size_t room, int threads)
{
    return std::uint64_t(tile_count(cells)) * std::min(room, kBinHits) * sizeof(TileHit) * std::uint64_t(threads);
}

bool TileBins::add_bin(int thread, std::size_t tile, Histogram& histogram, const std::uint8_t (*colours)[3])
{
    const std::size_t bin = static_cast<std::size_t>(thread) * tiles_ + tile;
    const TileHit* first = hits_.get() + bin * room_;
    const std::lock_guard<std::mutex> held(locks_[tile]);
    const bool below_cap = histogram.add_tile(tile, first, first + filled_[bin], colours);
    filled_[bin] = 0;
    return below_cap;
}

}  // namespace velk
