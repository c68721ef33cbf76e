// The image sequence: the screen saver's image cycle run straight through.
#include "sequence.h"

namespace velk::render {

namespace {

constexpr std::uint32_t kPassesPerImage = 25;

}  // namespace

FlameSequence::FlameSequence(std::int32_t width, std::int32_t height, std::uint32_t seed)
    : first_(width, height), second_(width, height)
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
    drawing_->clear();
    for (std::uint32_t pass = 0; pass < kPassesPerImage; pass++)
        flame(pass);
    return *drawing_;
}

}  // namespace velk::render
