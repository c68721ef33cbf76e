// The wallpaper maker's renderer, run in a Web Worker: image K of a seed as
// velkflame-render draws it, plain or with --quality, on one thread (the
// pixels do not depend on the thread count). The worker reads the result
// from the module's memory. One render per module: the sequence starts from
// the engine's fresh state.
#include <cstdint>
#include <memory>
#include <vector>

#include <emscripten.h>

#include "quality_render.h"
#include "sequence.h"

namespace {

using velk::render::FlameSequence;
using velk::render::QualityOptions;
using velk::render::QualityRenderer;

std::vector<std::uint32_t> result; // the last image, R, G, B, 255 bytes per pixel

EM_JS(void, worker_progress, (const char* stage, int done, int total), {
    Module.velkProgress(UTF8ToString(stage), done, total);
});

QualityOptions one_thread(std::int32_t quality)
{
    QualityOptions options;
    options.samples = quality;
    options.threads = 1;
    return options;
}

// 0x00RRGGBB as the bytes R, G, B, 255 that a canvas takes.
void to_canvas(const std::vector<std::uint32_t>& pixels)
{
    result.resize(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); i++) {
        const std::uint32_t p = pixels[i];
        result[i] = 0xFF000000u | (p & 0x0000FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
    }
}

// Draws images 0 to image of seed, as the screen saver's cycle does, and
// leaves the engine holding the flame of the last.
const std::vector<std::uint32_t>& draw_sequence(FlameSequence& sequence, std::uint32_t image)
{
    for (std::uint32_t i = 0;; i++) {
        worker_progress("sequence", static_cast<int>(i), static_cast<int>(image + 1));
        const auto& drawn = sequence.next().pixels();
        if (i == image)
            return drawn;
    }
}

}  // namespace

extern "C" {

// The bytes a wallpaper of width × height at this quality needs at its peak.
EMSCRIPTEN_KEEPALIVE double velk_wallpaper_bytes(std::int32_t width, std::int32_t height, std::int32_t quality)
{
    const std::uint64_t sequence = 2 * std::uint64_t(width) * std::uint64_t(height) * sizeof(std::uint32_t);
    const std::uint64_t out = std::uint64_t(width) * std::uint64_t(height) * sizeof(std::uint32_t);
    if (quality <= 0)
        return double(sequence + out);
    return double(velk::render::quality_memory_bytes(width, height, one_thread(quality), 1) + sequence + out);
}

// Renders image `image` of seed at width × height: with --quality at
// `quality` samples a pixel, or as the screen saver draws it if quality is 0.
// Returns the R, G, B, 255 bytes, valid until the next call.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* velk_wallpaper(std::uint32_t seed, std::uint32_t image, std::int32_t width,
                                                         std::int32_t height, std::int32_t quality)
{
    FlameSequence sequence(width, height, seed);
    const auto& plain = draw_sequence(sequence, image);
    if (quality <= 0) {
        to_canvas(plain);
    } else {
        worker_progress("quality", 0, 1);
        QualityRenderer renderer(width, height, one_thread(quality));
        to_canvas(renderer.render(velk::snapshot_flame(), seed, image));
    }
    worker_progress("done", 1, 1);
    return result.data();
}

}
