// What the saver's smooth mode needs, weighed against the memory it may take
// before anything is allocated: a smaller histogram, or the plain flames,
// where the asked one does not fit.
#pragma once

#include <cstdint>
#include <limits>

#include "accumulation_settings.h"

namespace velk {

// No limit on the memory.
constexpr std::uint64_t kNoMemoryLimit = std::numeric_limits<std::uint64_t>::max();

// Each thread's stack, as the system's default gives a thread.
constexpr std::uint64_t kThreadStackBytes = std::uint64_t{8} << 20;

// Bytes smooth mode at width × height takes: the renderer's, the saver's own
// two images (the back buffer, and the window the plain passes draw into
// unseen) and the stacks of the renderer's threads but the first.
std::uint64_t smooth_bytes(std::int32_t width, std::int32_t height, const render::AccumulationSettings& settings);

// The supersample smooth mode at width × height can take within limit bytes:
// settings.supersample if it fits, else the largest below it that fits, or
// 0 if not even 1 does (the plain flames then).
std::int32_t affordable_supersample(std::int32_t width, std::int32_t height,
                                    const render::AccumulationSettings& settings, std::uint64_t limit);

}  // namespace velk
