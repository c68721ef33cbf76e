// Hits waiting for their tile of the histogram.
#include "tile_bins.h"

#include <algorithm>

namespace velk {

namespace {

std::size_t tile_count(std::uint64_t cells)
{
    return static_cast<std::size_t>((cells + kTileCells - 1) / kTileCells);
}

}  // namespace

TileBins::TileBins(std::uint64_t cells, std::size_t room)
    : tiles_(tile_count(cells)), room_(std::min(room, kBinHits)), bins_(new Bin[tiles_]),
      hits_(new TileHit[tiles_ * room_])
{
    advise_huge_pages(hits_.get(), tiles_ * room_ * sizeof(TileHit));
}

bool TileBins::append(std::size_t tile, const TileHit* first, const TileHit* last, Histogram& histogram,
                      const std::uint8_t (*colours)[3])
{
    const auto count = static_cast<std::size_t>(last - first);
    Bin& bin = bins_[tile];
    const std::lock_guard<std::mutex> held(bin.lock);
    bool below_cap = true;
    if (bin.filled + count > room_)
        below_cap = add_bin(tile, bin, histogram, colours);
    if (count > room_)
        return histogram.add_tile(tile, first, last, colours) && below_cap;
    std::copy(first, last, hits(tile) + bin.filled);
    bin.filled += count;
    return below_cap;
}

bool TileBins::flush(std::size_t tile, Histogram& histogram, const std::uint8_t (*colours)[3])
{
    Bin& bin = bins_[tile];
    const std::lock_guard<std::mutex> held(bin.lock);
    return add_bin(tile, bin, histogram, colours);
}

void TileBins::clear()
{
    for (std::size_t tile = 0; tile < tiles_; tile++)
        bins_[tile].filled = 0;
}

std::uint64_t TileBins::bytes(std::uint64_t cells, std::size_t room)
{
    return std::uint64_t(tile_count(cells)) * std::min(room, kBinHits) * sizeof(TileHit);
}

// With the bin's lock held.
bool TileBins::add_bin(std::size_t tile, Bin& bin, Histogram& histogram, const std::uint8_t (*colours)[3])
{
    const TileHit* first = hits(tile);
    const bool below_cap = histogram.add_tile(tile, first, first + bin.filled, colours);
    bin.filled = 0;
    return below_cap;
}

}  // namespace velk
