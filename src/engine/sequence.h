// The screen saver's sequence of images, without window, hold or cursor: the
// passes an image, and the image's passes run where no one sees them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "flame_snapshot.h"
#include "memory_window.h"

namespace velk {

// The passes of one image; the image cycle holds after the last.
constexpr std::uint32_t kPassesPerImage = 25;

// Runs the next image's passes into `unseen`, a window of xres × yres pixels
// that nobody shows, and returns the flame they leave; g_hWnd is left as it
// was. The flame, the generator and the carried point end as on any screen
// (its size only decides where points are plotted); on a screen of no pixels
// nothing is plotted, at the cost of the chaos game alone.
FlameSnapshot run_passes_unseen(Window& unseen);

// Drives the engine's global state: one sequence per process, made before any
// pass has run (image 0 is the preset only while the engine is fresh).
class FlameSequence {
public:
    // Sets the screen size, loads the preset and seeds the generator, in the
    // screen saver's order. windows: how many images next() keeps; a sequence
    // of none only advances.
    FlameSequence(std::int32_t width, std::int32_t height, std::uint32_t seed, std::int32_t windows = 2);

    // Renders the next image: clear to black, then its passes. Images go
    // into the windows in turn, so the result stays valid and unchanged until
    // windows − 1 more calls have returned (while it is written, the next
    // ones render).
    const MemoryWindow& next();

    // Runs the next image's passes on a screen of no pixels (run_passes_unseen())
    // and returns its flame.
    FlameSnapshot next_flame();

    // next_flame(), for the engine's state alone: the flame, the generator
    // and the carried point it leaves.
    void advance();

private:
    std::int32_t width_;
    std::int32_t height_;
    std::vector<std::unique_ptr<MemoryWindow>> windows_;
    MemoryWindow nowhere_{0, 0};
    std::size_t drawn_ = 0;   // how many images next() has rendered
};

}  // namespace velk
