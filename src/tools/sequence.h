// The screen saver's sequence of images, without window, hold or cursor.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "memory_window.h"

namespace velk::render {

// Drives the engine's global state: one sequence per process, made before any
// pass has run (image 0 is the preset only while the engine is fresh).
class FlameSequence {
public:
    // Sets the screen size, loads the preset and seeds the generator, in the
    // screen saver's order. windows: how many images next() keeps; a sequence
    // of none only advances.
    FlameSequence(std::int32_t width, std::int32_t height, std::uint32_t seed, std::int32_t windows = 2);

    // Renders the next image: clear to black, then its 25 passes. Images go
    // into the windows in turn, so the result stays valid and unchanged until
    // windows − 1 more calls have returned (while it is written, the next
    // ones render).
    const velk::MemoryWindow& next();

    // Runs the next image's 25 passes on a screen of no pixels: the flame,
    // the generator and the carried point end as next() leaves them (the
    // screen size only decides where points are plotted), at the cost of the
    // chaos game alone: nothing is cleared or plotted.
    void advance();

private:
    void run_passes();

    std::int32_t width_;
    std::int32_t height_;
    std::vector<std::unique_ptr<velk::MemoryWindow>> windows_;
    velk::MemoryWindow nowhere_{0, 0};
    std::size_t drawn_ = 0;   // how many images next() has rendered
};

// A sequence as the constructor makes it. Throws OutOfMemory naming its image
// buffers.
std::unique_ptr<FlameSequence> start_sequence(std::int32_t width, std::int32_t height, std::uint32_t seed,
                                              std::int32_t windows = 2);

}  // namespace velk::render
