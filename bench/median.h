// The median of a benchmark's figures, for the C++ benchmarks (median.sh and median.mjs say the same for the scripts).
#pragma once

#include <algorithm>
#include <vector>

namespace velk::bench {

// The middle figure, or the mean of the two middle ones for an even count; 0 for none.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

}  // namespace velk::bench
