// The quality render's accumulation buffer.
#include "histogram.h"

#include <algorithm>
#include <new>

#include <sys/mman.h>

namespace velk {

void advise_huge_pages(void* start, std::size_t bytes)
{
    constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
    const auto begin = (reinterpret_cast<std::uintptr_t>(start) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(kHuge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

Histogram::Histogram(std::int64_t columns, std::int64_t rows)
    : columns_(columns), rows_(rows),
      packed_(static_cast<PackedCell*>(std::calloc(static_cast<std::size_t>(columns * rows), sizeof(PackedCell)))),
      blocks_(new Block[static_cast<std::size_t>((std::uint64_t(columns * rows) + kBlockCells - 1) >> kBlockShift)])
{
    if (!packed_)
        throw std::bad_alloc();
    advise_huge_pages(packed_.get(), static_cast<std::size_t>(columns * rows) * sizeof(PackedCell));
}

// A block that straddles the rows' edges is emptied in part and kept: the
// thread emptying the rows beside may be emptying its other part.
void Histogram::clear(std::int64_t first, std::int64_t last)
{
    const auto begin = static_cast<std::uint64_t>(first * columns_);
    const auto end = static_cast<std::uint64_t>(last * columns_);
    std::fill(packed_.get() + begin, packed_.get() + end, PackedCell{0});
    for (std::uint64_t block = begin >> kBlockShift; block << kBlockShift < end; block++) {
        if (!blocks_[block])
            continue;
        const std::uint64_t from = std::max(begin, block << kBlockShift);
        const std::uint64_t to = std::min(end, (block + 1) << kBlockShift);
        if (to - from == kBlockCells)
            blocks_[block].reset();
        else
            std::fill(&blocks_[block][from & (kBlockCells - 1)], &blocks_[block][0] + (to - (block << kBlockShift)),
                      Cell{0, 0, 0, 0});
    }
}

void Histogram::touch(std::int64_t first, std::int64_t last)
{
    constexpr std::size_t kPage = 4096;
    volatile unsigned char* bytes = reinterpret_cast<unsigned char*>(packed_.get() + first * columns_);
    const auto count = static_cast<std::size_t>((last - first) * columns_) * sizeof(PackedCell);
    for (std::size_t i = 0; i < count; i += kPage)
        bytes[i] = 0;
}

Cell Histogram::cell(std::int64_t x, std::int64_t y) const
{
    const auto index = static_cast<std::uint64_t>(y * columns_ + x);
    const Block& block = blocks_[index >> kBlockShift];
    return with_wide(packed_[index], block ? block[index & (kBlockCells - 1)] : Cell{0, 0, 0, 0});
}

void Histogram::set(std::int64_t x, std::int64_t y, const Cell& cell)
{
    const auto index = static_cast<std::uint64_t>(y * columns_ + x);
    wide(index) = cell;
    packed_[index] = cell.count >= kCellCap - kPackedHits ? kWideOnly : 0;
}

std::uint64_t Histogram::hits() const
{
    std::uint64_t total = 0;
    for (std::int64_t y = 0; y < rows_; y++)
        each_lit(y, [&](std::int64_t, const Cell& cell) { total += cell.count; });
    return total;
}

// Below its last kPackedHits hits before the cap a cell's packed hits move
// on whole, and no hit can yet find it full; from there on each hit goes to
// the wide cell and sees the whole count.
bool Histogram::add_wide(std::uint64_t index, PackedCell hit)
{
    PackedCell& packed = packed_[index];
    Cell& sums = wide(index);
    if (packed != kWideOnly) {
        sums = plus(sums, sums_of(packed + hit)); // 1023 hits of black are not kWideOnly
        packed = sums.count >= kCellCap - kPackedHits ? kWideOnly : 0;
        return true;
    }
    const bool below_cap = sums.count < kCellCap - 1;
    if (sums.count < kCellCap)
        sums = plus(sums, sums_of(hit));
    return below_cap;
}

Cell& Histogram::wide(std::uint64_t index)
{
    Block& block = blocks_[index >> kBlockShift];
    if (!block)
        block.reset(new Cell[kBlockCells]());
    return block[index & (kBlockCells - 1)];
}

}  // namespace velk
