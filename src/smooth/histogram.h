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

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && sizeof(Cell) == 16,
              "Histogram::add_shared() adds to a cell as two 64-bit words");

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
        constexpr std::ptrdiff_t kAhead = 48;
        for (const HitRecord* hit = first; hit != last; hit++) {
            if (last - hit > kAhead)
                __builtin_prefetch(&cells_[hit[kAhead] >> 8], 1);
            add(*hit, colours);
        }
    }

    // Adds the hit as add() does, but atomically, so that threads may add to
    // the same cells at once: while no cell reaches the cap no hit is lost and
    // no sum wraps, so the sums do not depend on the order. Returns false once
    // the hit's cell has reached the cap (the order of its hits then matters).
    bool add_shared(HitRecord hit, const std::uint8_t (*colours)[3])
    {
        // Count and red, green and blue are two 64-bit words on a
        // little-endian machine; below the cap no half carries into the next.
        using Word = std::uint64_t __attribute__((may_alias));
        Word* words = reinterpret_cast<Word*>(&cells_[hit >> 8]);
        if (static_cast<std::uint32_t>(__atomic_load_n(&words[0], __ATOMIC_RELAXED)) >= kCellCap)
            return false;
        const std::uint8_t* rgb = colours[hit & 0xFF];
        const std::uint64_t before = __atomic_fetch_add(&words[0], 1 | std::uint64_t{rgb[0]} << 32, __ATOMIC_RELAXED);
        __atomic_fetch_add(&words[1], rgb[1] | std::uint64_t{rgb[2]} << 32, __ATOMIC_RELAXED);
        return static_cast<std::uint32_t>(before) + 1 < kCellCap;
    }

    // add_shared() for hits first to last − 1, fetched ahead as add_all()
    // does; false if any of their cells reached the cap.
    bool add_all_shared(const HitRecord* first, const HitRecord* last, const std::uint8_t (*colours)[3])
    {
        constexpr std::ptrdiff_t kAhead = 48;
        bool below_cap = true;
        for (const HitRecord* hit = first; hit != last; hit++) {
            if (last - hit > kAhead)
                __builtin_prefetch(&cells_[hit[kAhead] >> 8], 1);
            below_cap &= add_shared(*hit, colours);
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
    struct Free {
        void operator()(Cell* cells) const { std::free(cells); }
    };

    std::int64_t columns_;
    std::int64_t rows_;
    std::unique_ptr<Cell[], Free> cells_;
};

}  // namespace velk
