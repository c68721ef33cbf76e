// The image sequence: the screen saver's image cycle run straight through.
#include "sequence.h"

#include <string>

#include "out_of_memory.h"

namespace velk::render {

namespace {

constexpr std::uint32_t kPassesPerImage = 25;

}  // namespace

FlameSequence::FlameSequence(std::int32_t width, std::int32_t height, std::uint32_t seed)
    : width_(width), height_(height), first_(width, height), second_(width, height)
{
    xres = width;
    yres = height;
    g_hWnd = &first_;
    initialize();
    srand(seed);
}

const velk::MemoryWindow& FlameSequence::next()
{
    drawing_ = drawing_ == &first_ ? &second_ : &first_;
    g_hWnd = drawing_;
    xres = width_;
    yres = height_;
    drawing_->clear();
    run_passes();
    return *drawing_;
}

void FlameSequence::advance()
{
    g_hWnd = &nowhere_;
    xres = 0;
    yres = 0;
    run_passes();
}

void FlameSequence::run_passes()
{
    for (std::uint32_t pass = 0; pass < kPassesPerImage; pass++)
        flame(pass);
}

std::unique_ptr<FlameSequence> start_sequence(std::int32_t width, std::int32_t height, std::uint32_t seed)
{
    const std::uint64_t bytes = 2 * std::uint64_t(width) * std::uint64_t(height) * sizeof(std::uint32_t);
    const std::string what = "the two " + std::to_string(width) + "x" + std::to_string(height) + " image buffers";
    return allocating(what, bytes, [&] { return std::make_unique<FlameSequence>(width, height, seed); });
}

}  // namespace velk::render
