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
      cells_(static_cast<Cell*>(std::calloc(static_cast<std::size_t>(columns * rows), sizeof(Cell))))
{
    if (!cells_)
        throw std::bad_alloc();
    advise_huge_pages(cells_.get(), static_cast<std::size_t>(columns * rows) * sizeof(Cell));
}

void Histogram::clear(std::int64_t first, std::int64_t last)
{
    std::fill(row(first), row(last), Cell{0, 0, 0, 0});
}

std::uint64_t Histogram::hits() const
{
    std::uint64_t total = 0;
    for (const Cell* cell = row(0); cell != row(rows_); cell++)
        total += cell->count;
    return total;
}

}  // namespace velk
