// The quality render's accumulation buffer: per cell a hit count and the sums
// of the palette colours of the hits, all whole numbers, so that the order in
// which hits arrive cannot change a sum.
#pragma once

#include <cstdint>
#include <cstdlib>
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

class Histogram {
public:
    // columns × rows empty cells, from memory the system hands out zeroed:
    // its pages are touched only as hits land.
    Histogram(std::int64_t columns, std::int64_t rows);

    // Empties rows first to last − 1.
    void clear(std::int64_t first, std::int64_t last);

    // Adds the hit to its cell in the colour that colours[slot] gives
    // (red, green, blue); a full cell ignores it.
    void add(HitRecord hit, const std::uint8_t (*colours)[3])
    {
        Cell& cell = cells_[hit >> 8];
        if (cell.count == kCellCap)
            return;
        const std::uint8_t* rgb = colours[hit & 0xFF];
        cell.count++;
        cell.red += rgb[0];
        cell.green += rgb[1];
        cell.blue += rgb[2];
    }

    // Adds hits first to last − 1 in order, fetching each cell's memory a few
    // hits ahead: the cells are scattered over a buffer far larger than the caches.
    void add_all(const HitRecord* first, const HitRecord* last, const std::uint8_t (*colours)[3])
    {
        constexpr std::ptrdiff_t kAhead = 16;
        for (const HitRecord* hit = first; hit != last; hit++) {
            if (last - hit > kAhead)
                __builtin_prefetch(&cells_[hit[kAhead] >> 8], 1);
            add(*hit, colours);
        }
    }

    std::int64_t columns() const { return columns_; }
    std::int64_t rows() const { return rows_; }
    // Row y's cells, left to right.
    const Cell* row(std::int64_t y) const { return cells_.get() + y * columns_; }
    Cell* row(std::int64_t y) { return cells_.get() + y * columns_; }
    // The total of all cells' counts.
    std::uint64_t hits() const;

private:
    struct Free {
        void operator()(Cell* cells) const { std::free(cells); }
    };

    std::int64_t columns_;
    std::int64_t rows_;
    std::unique_ptr<Cell[], Free> cells_;
};

}  // namespace velk
