// The quality render's accumulation buffer.
#include "histogram.h"

#include <algorithm>
#include <new>

namespace velk {

Histogram::Histogram(std::int64_t columns, std::int64_t rows)
    : columns_(columns), rows_(rows),
      cells_(static_cast<Cell*>(std::calloc(static_cast<std::size_t>(columns * rows), sizeof(Cell))))
{
    if (!cells_)
        throw std::bad_alloc();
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
