// The weighing of smooth mode's memory.
#include "smooth_memory.h"

#include "quality_render.h"

namespace velk {

// Adds up smooth mode's bytes for one size and settings, then lowers the supersample until that
// sum fits a limit.
std::uint64_t smooth_bytes(std::int32_t width, std::int32_t height, const render::AccumulationSettings& settings)
{
    const render::QualityMemory renderer = render::quality_memory(width, height, settings);
    const std::uint64_t images = 2 * std::uint64_t(width) * std::uint64_t(height) * sizeof(std::uint32_t);
    // The first thread's stack is left out: 8 threads add 7 × 8 MiB = 56 MiB.
    return renderer.total() + images + std::uint64_t(renderer.threads - 1) * kThreadStackBytes;
}

std::int32_t affordable_supersample(std::int32_t width, std::int32_t height,
                                    const render::AccumulationSettings& settings, std::uint64_t limit)
{
    render::AccumulationSettings tried = settings;
    // Going down from the asked value makes the first fit the largest; a sum equal to the limit
    // fits.
    for (; tried.supersample >= 1; tried.supersample--)
        if (smooth_bytes(width, height, tried) <= limit)
            return tried.supersample;
    return 0;
}

}  // namespace velk
