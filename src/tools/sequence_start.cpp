// The image sequence of a run, its buffers named when they cannot be had.
#include "sequence_start.h"

#include <string>

#include "out_of_memory.h"

namespace velk::render {

namespace {

// As a message says a small count.
std::string count_word(std::int32_t count)
{
    static const char* const words[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight"};
    return count >= 0 && count < 9 ? words[count] : std::to_string(count);
}

}  // namespace

std::unique_ptr<FlameSequence> start_sequence(std::int32_t width, std::int32_t height, std::uint32_t seed,
                                              std::int32_t windows)
{
    const std::uint64_t bytes = std::uint64_t(windows) * std::uint64_t(width) * std::uint64_t(height)
                                * sizeof(std::uint32_t);
    const std::string what = "the " + count_word(windows) + " " + std::to_string(width) + "x"
                             + std::to_string(height) + (windows == 1 ? " image buffer" : " image buffers");
    return allocating(what, bytes, [&] { return std::make_unique<FlameSequence>(width, height, seed, windows); });
}

}  // namespace velk::render
