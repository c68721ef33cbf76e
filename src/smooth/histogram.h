// The quality render's accumulation buffer: per cell a hit count and the sums
// of the palette colours of the hits, all whole numbers, so that the order in
// which hits arrive cannot change a sum. A cell's first hits are packed into
// 8 bytes; the rare cell that takes many more moves them on to a wide cell of
// its own, in blocks allocated only where cells that bright are.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace velk {

struct Cell {
    std::uint32_t count;
    std::uint32_t red;
    std::uint32_t green;
    std::uint32_t blue;
};

// A cell stops taking hits at this count, so 255 × count still fits 32 bits.
constexpr std::uint32_t kCellCap = 1u << 24;

// A cell's packed hits: the count in the low 10 bits, then the red, green and
// blue sums in 18 bits each. Below 1023 hits no sum can carry into the next
// (255 × 1023 < 2^18), so a hit is one addition.
using PackedCell = std::uint64_t;
constexpr int kCountBits = 10;
constexpr int kSumBits = 18;
constexpr PackedCell kCountMask = (PackedCell{1} << kCountBits) - 1;
// The count at which a packed cell moves its hits on to its wide cell.
constexpr std::uint32_t kPackedHits = kCountMask;
// A packed cell that holds nothing and sends every hit on to its wide cell:
// one near the cap, where each hit must see the whole count.
constexpr PackedCell kWideOnly = kCountMask;

// A hit as the samplers hand it over: the cell's index times 256 plus the
// colour slot 0 to 255.
using HitRecord = std::uint64_t;

inline HitRecord hit_record(std::uint64_t cell, std::uint32_t slot)
{
    return cell << 8 | slot;
}

// Cells in a tile of the histogram: 2^17 packed cells are 1 MiB, which a
// core's cache holds while the tile takes a batch of hits (larger tiles, fewer
// bins: less memory for more CPU; bench/README.md).
constexpr int kTileShift = 17;
constexpr std::uint64_t kTileCells = std::uint64_t{1} << kTileShift;

// Wide cells come in blocks of this many neighbours, a whole number of them to
// a tile. Bright cells lie scattered, a few to a block: smaller blocks would
// waste less on dark neighbours, but each costs a pointer whether it is used or not.
constexpr int kBlockShift = 6;
constexpr std::uint64_t kBlockCells = std::uint64_t{1} << kBlockShift;
static_assert(kBlockShift <= kTileShift, "no block of wide cells spans two tiles");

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

    // Bytes a histogram of `cells` cells holds from the start: the packed
    // cells and a pointer for each block of wide cells, not the blocks that
    // bright cells allocate as hits land.
    static std::uint64_t bytes(std::uint64_t cells)
    {
        return cells * sizeof(PackedCell) + ((cells + kBlockCells - 1) >> kBlockShift) * sizeof(Block);
    }

    // Empties rows first to last − 1; threads may empty rows of their own at once.
    void clear(std::int64_t first, std::int64_t last);

    // Writes to a byte of every page of rows first to last − 1, so that the
    // system hands them out now rather than as hits land.
    void touch(std::int64_t first, std::int64_t last);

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
        PackedCell adds[256]; // a hit of each slot as a packed cell
        for (int slot = 0; slot < 256; slot++)
            adds[slot] = packed_hit(colours[slot]);
        const std::uint64_t start = tile * kTileCells;
        PackedCell* cells = packed_.get() + start;
        bool below_cap = true;
        for (const TileHit* hit = first; hit != last; hit++) {
            if (last - hit > kAhead)
                __builtin_prefetch(&cells[hit[kAhead] >> 8], 1);
            PackedCell& cell = cells[*hit >> 8];
            if ((cell & kCountMask) >= kPackedHits - 1)
                below_cap &= add_wide(start + (*hit >> 8), adds[*hit & 0xFF]);
            else
                cell += adds[*hit & 0xFF];
        }
        return below_cap;
    }

    std::int64_t columns() const { return columns_; }
    std::int64_t rows() const { return rows_; }
    // The cell in column x of row y.
    Cell cell(std::int64_t x, std::int64_t y) const;

    // Calls visit(x, cell) for each cell of row y that has taken a hit, left to right.
    template <typename Visit>
    void each_lit(std::int64_t y, Visit visit) const
    {
        const auto begin = static_cast<std::uint64_t>(y * columns_);
        const auto end = begin + static_cast<std::uint64_t>(columns_);
        const PackedCell* packed = packed_.get();
        for (std::uint64_t from = begin; from < end;) {
            const std::uint64_t to = std::min(end, ((from >> kBlockShift) + 1) << kBlockShift);
            if (const Cell* wide = blocks_[from >> kBlockShift].get()) {
                for (std::uint64_t i = from; i < to; i++) {
                    const Cell sums = with_wide(packed[i], wide[i & (kBlockCells - 1)]);
                    if (sums.count != 0)
                        visit(static_cast<std::int64_t>(i - begin), sums);
                }
            } else { // the lit cells found as bits first: a test for each mispredicts where they lie scattered
                std::uint64_t lit = 0;
                for (std::uint64_t i = from; i < to; i++)
                    lit |= std::uint64_t{packed[i] != 0} << (i - from);
                for (; lit != 0; lit &= lit - 1) {
                    const std::uint64_t i = from + static_cast<std::uint64_t>(__builtin_ctzll(lit));
                    visit(static_cast<std::int64_t>(i - begin), sums_of(packed[i]));
                }
            }
            from = to;
        }
    }

    // Makes the cell in column x of row y hold `cell`, as if its hits had landed.
    void set(std::int64_t x, std::int64_t y, const Cell& cell);
    // The total of all cells' counts.
    std::uint64_t hits() const;

private:
    // Packed hits as sums; a count of kPackedHits is read as such.
    static Cell sums_of(PackedCell packed)
    {
        constexpr PackedCell kSumMask = (PackedCell{1} << kSumBits) - 1;
        return Cell{static_cast<std::uint32_t>(packed & kCountMask),
                    static_cast<std::uint32_t>(packed >> kCountBits & kSumMask),
                    static_cast<std::uint32_t>(packed >> (kCountBits + kSumBits) & kSumMask),
                    static_cast<std::uint32_t>(packed >> (kCountBits + 2 * kSumBits))};
    }

    static Cell plus(const Cell& a, const Cell& b)
    {
        return Cell{a.count + b.count, a.red + b.red, a.green + b.green, a.blue + b.blue};
    }

    // A cell's whole sums: its packed hits and its wide cell's.
    static Cell with_wide(PackedCell packed, const Cell& wide)
    {
        return plus(packed == kWideOnly ? Cell{0, 0, 0, 0} : sums_of(packed), wide);
    }

    static PackedCell packed_hit(const std::uint8_t (&colour)[3])
    {
        return 1 | PackedCell{colour[0]} << kCountBits | PackedCell{colour[1]} << (kCountBits + kSumBits)
               | PackedCell{colour[2]} << (kCountBits + 2 * kSumBits);
    }

    // Adds a hit to cell `index` whose packed hits are full or that takes
    // hits on its wide cell alone; false if the cell is full.
    bool add_wide(std::uint64_t index, PackedCell hit);
    // Cell `index`'s wide cell, its block allocated if it has none.
    Cell& wide(std::uint64_t index);

    struct Free {
        void operator()(PackedCell* cells) const { std::free(cells); }
    };
    using Block = std::unique_ptr<Cell[]>;

    std::int64_t columns_;
    std::int64_t rows_;
    std::unique_ptr<PackedCell[], Free> packed_;
    std::unique_ptr<Block[]> blocks_; // kBlockCells wide cells each, or none
};

}  // namespace velk
