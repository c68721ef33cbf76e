// The image sequence: the screen saver's image cycle run straight through.
#include "sequence.h"

#include <string>

#include "out_of_memory.h"

namespace velk::render {

namespace {

// Rendering an image means pointing the engine's globals at a target and running a fixed batch of
// passes. Both next() and advance() set g_hWnd, xres and yres before run_passes(), so the two can
// be mixed freely. Only next() moves drawn_, the count that picks the window.
constexpr std::uint32_t kPassesPerImage = 25;

// As a message says a small count.
std::string count_word(std::int32_t count)
{
    static const char* const words[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight"};
    return count >= 0 && count < 9 ? words[count] : std::to_string(count);
}

}  // namespace

FlameSequence::FlameSequence(std::int32_t width, std::int32_t height, std::uint32_t seed, std::int32_t windows)
    : width_(width), height_(height)
{
    for (std::int32_t i = 0; i < windows; i++)
        windows_.push_back(std::make_unique<velk::MemoryWindow>(width, height));
    xres = width;
    yres = height;
    g_hWnd = windows_.empty() ? &nowhere_ : windows_.front().get();
    initialize();
    srand(seed);
}

const velk::MemoryWindow& FlameSequence::next()
{
    // A sequence of no windows throws std::out_of_range here.
    velk::MemoryWindow& drawing = *windows_.at(windows_.empty() ? 0 : drawn_ % windows_.size());
    // With two windows, successive calls draw into windows 0, 1, 0, 1; advance() leaves this turn
    // alone.
    drawn_++;
    g_hWnd = &drawing;
    xres = width_;
    yres = height_;
    drawing.clear();
    run_passes();
    return drawing;
}

void FlameSequence::advance()
{
    g_hWnd = &nowhere_;
    // The real size needs no restoring afterwards, because next() sets it again.
    xres = 0;
    yres = 0;
    run_passes();
}

void FlameSequence::run_passes()
{
    for (std::uint32_t pass = 0; pass < kPassesPerImage; pass++)
        flame(pass);
}

std::unique_ptr<FlameSequence> start_sequence(std::int32_t width, std::int32_t height, std::uint32_t seed,
                                              std::int32_t windows)
{
    // Each factor is widened before multiplying, so the product is not cut to 32 bits: two
    // 1920x1080 images give 2 * 1920 * 1080 * 4 = 16588800 bytes.
    const std::uint64_t bytes = std::uint64_t(windows) * std::uint64_t(width) * std::uint64_t(height)
                                * sizeof(std::uint32_t);
    const std::string what = "the " + count_word(windows) + " " + std::to_string(width) + "x"
                             + std::to_string(height) + (windows == 1 ? " image buffer" : " image buffers");
    return allocating(what, bytes, [&] { return std::make_unique<FlameSequence>(width, height, seed, windows); });
}

}  // namespace velk::render
