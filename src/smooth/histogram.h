// The quality render's accumulation buffer: per cell a hit count and the sums
// of the palette colours of the hits, all whole numbers, so that the order in
// which hits arrive cannot change a sum.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace velk {

struct Cell {
    std::uint32_t count;
    std::uint32_t red;
    std::uint32_t green;
    std::uint32_t blue;
};

// A cell stops taking hits at this count, so 255 × count still fits 32 bits.
constexpr std::uint32_t kCellCap = 1u << 24;

// What a histogram costs per cell.
constexpr std::uint64_t kCellBytes = sizeof(Cell);

// A hit as the samplers hand it over: the cell's index times 256 plus the
// colour slot 0 to 255.
using HitRecord = std::uint64_t;

inline HitRecord hit_record(std::uint64_t cell, std::uint32_t slot)
{
    return cell << 8 | slot;
}

// Cells in a tile of the histogram: 2^16 cells are 1 MiB, which a core's
// cache holds while the tile takes a batch of hits.
constexpr int kTileShift = 16;
constexpr std::uint64_t kTileCells = std::uint64_t{1} << kTileShift;

// A hit as its tile holds it: the cell's index within the tile times 256 plus
// the colour slot, the low bits of its HitRecord.
using TileHit = std::uint32_t;

inline std::size_t tile_of(HitRecord hit)
{
    return static_cast<std::size_t>(hit >> (kTileShift + 8));
}

inline TileHit tile_hit(HitRecord hit)
{
    return static_cast<TileHit>(hit & ((kTileCells << 8) - 1));
}

// Asks for memory in 2 MiB pages where it is aligned to them: hits land all
// over a histogram, and with 4 KiB pages nearly every one would also miss
// the address translation cache. Only advice: nothing changes if it is not taken.
void advise_huge_pages(void* start, std::size_t bytes);

class Histogram {
public:
    // columns × rows empty cells, from memory the system hands out zeroed
    // in large pages: they are touched only as hits land.
    Histogram(std::int64_t columns, std::int64_t rows);

    // Empties rows first to last − 1.
    void clear(std::int64_t first, std::int64_t last);

    // Adds hits first to last − 1 of tile `tile` in order, each to its cell
    // in the colour that colours[slot] gives (red, green, blue), fetching
    // cells well ahead; a full cell ignores a hit. One thread per tile
    // at a time. False if any of their cells is full: below the cap the sums
    // do not depend on the order of the hits.
    bool add_tile(std::size_t tile, const TileHit* first, const TileHit* last, const std::uint8_t (*colours)[3])
    {
        // ahead by the hits added while a cell comes from memory, and more: a
        // nearer fetch is still on its way when the hit needs it (bench/accumulate_bench)
        constexpr std::ptrdiff_t kAhead = 160;
        Quad adds[256]; // a hit of each slot as a whole cell: one, red, green, blue
        for (int slot = 0; slot < 256; slot++)
            adds[slot] = Quad{1, colours[slot][0], colours[slot][1], colours[slot][2]};
        Cell* cells = cells_.get() + tile * kTileCells;
        bool below_cap = true;
        for (const TileHit* hit = first; hit != last; hit++) {
            if (last - hit > kAhead)
                __builtin_prefetch(&cells[hit[kAhead] >> 8], 1);
            Cell& cell = cells[*hit >> 8];
            if (cell.count >= kCellCap - 1) {
                below_cap = false;
                if (cell.count == kCellCap)
                    continue;
            }
            Quad sums;
            std::memcpy(&sums, &cell, sizeof sums);
            sums += adds[*hit & 0xFF];
            std::memcpy(&cell, &sums, sizeof sums);
        }
        return below_cap;
    }

    std::int64_t columns() const { return columns_; }
    std::int64_t rows() const { return rows_; }
    // Row y's cells, left to right.
    const Cell* row(std::int64_t y) const { return cells_.get() + y * columns_; }
    Cell* row(std::int64_t y) { return cells_.get() + y * columns_; }
    // The total of all cells' counts.
    std::uint64_t hits() const;

private:
    typedef std::uint32_t Quad __attribute__((vector_size(sizeof(Cell)))); // a cell's four sums at once
    static_assert(sizeof(Cell) == 4 * sizeof(std::uint32_t), "a cell is its four sums");

    struct Free {
        void operator()(Cell* cells) const { std::free(cells); }
    };

    std::int64_t columns_;
    std::int64_t rows_;
    std::unique_ptr<Cell[], Free> cells_;
};

}  // namespace velk
