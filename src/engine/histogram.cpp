// The quality render's accumulation buffer.
#include "histogram.h"

namespace velk {

// Keeps the cells in one flat array and totals their hits on request.
Histogram::Histogram(std::int64_t columns, std::int64_t rows)
    : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows), Cell{0, 0, 0, 0})
{
}

std::uint64_t Histogram::hits() const
{
    // Needs 64 bits: 256 full cells of 2^24 hits already make 2^32.
    std::uint64_t total = 0;
    for (const Cell& cell : cells_)
        total += cell.count;
    return total;
}

}  // namespace velk
