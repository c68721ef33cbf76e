// The image sequence: the screen saver's image cycle run straight through.
#include "sequence.h"

namespace velk {

namespace {

// Runs images through the engine's globals: the window and screen size are set first, then the
// passes go in ascending order, because pass 0 makes the flame and starting point that later
// passes continue. Shown and unseen images advance the same generator, so both kinds follow one
// sequence.
void run_passes()
{
    for (std::uint32_t pass = 0; pass < kPassesPerImage; pass++)
        flame(pass);
}

}  // namespace

FlameSnapshot run_passes_unseen(Window& unseen)
{
    Window* const shown = g_hWnd;
    g_hWnd = &unseen;
    run_passes();
    g_hWnd = shown;
    return snapshot_flame();
}

FlameSequence::FlameSequence(std::int32_t width, std::int32_t height, std::uint32_t seed, std::int32_t windows)
    : width_(width), height_(height)
{
    for (std::int32_t i = 0; i < windows; i++)
        windows_.push_back(std::make_unique<MemoryWindow>(width, height));
    xres = width;
    yres = height;
    g_hWnd = windows_.empty() ? &nowhere_ : windows_.front().get();
    initialize();
    srand(seed);
}

const MemoryWindow& FlameSequence::next()
{
    // A sequence of no windows throws std::out_of_range here.
    MemoryWindow& drawing = *windows_.at(windows_.empty() ? 0 : drawn_ % windows_.size());
    // With two windows, images 0, 1 and 2 go to windows 0, 1 and 0.
    drawn_++;
    g_hWnd = &drawing;
    // Set for every image, since next_flame() leaves both at 0.
    xres = width_;
    yres = height_;
    drawing.clear();
    run_passes();
    return drawing;
}

FlameSnapshot FlameSequence::next_flame()
{
    xres = 0;
    yres = 0;
    return run_passes_unseen(nowhere_);
}

void FlameSequence::advance()
{
    next_flame();
}

}  // namespace velk
