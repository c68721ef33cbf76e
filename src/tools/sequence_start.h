// The engine's image sequence as a run makes it, or an out-of-memory message.
#pragma once

#include <cstdint>
#include <memory>

#include "sequence.h"

namespace velk::render {

// A sequence as FlameSequence's constructor makes it. Throws OutOfMemory
// naming its image buffers.
std::unique_ptr<FlameSequence> start_sequence(std::int32_t width, std::int32_t height, std::uint32_t seed,
                                              std::int32_t windows = 2);

}  // namespace velk::render
