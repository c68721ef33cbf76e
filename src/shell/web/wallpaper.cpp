// The wallpaper maker's renderer, run in a Web Worker: image K of a seed as
// velkflame-render draws it, plain or with --quality, on one thread (the
// pixels do not depend on the thread count). The worker reads the result
// from the module's memory. One render per module: the sequence starts from
// the engine's fresh state.
#include <cstdint>
#include <vector>

#include <emscripten.h>

#include "page_memory.h"
#include "quality_render.h"
#include "sequence.h"

namespace {

using velk::FlameSequence;
using velk::render::AccumulationSettings;
using velk::render::QualityRenderer;

// Chunks accumulated between two progress reports: about a tenth of a second.
constexpr std::uint64_t kChunksPerStep = 4;

std::vector<std::uint32_t> result; // the last image, R, G, B, 255 bytes per pixel

EM_JS(void, worker_progress, (const char* stage, double done, double total), {
    Module.velkProgress(UTF8ToString(stage), done, total);
});

AccumulationSettings one_thread(std::int32_t quality)
{
    AccumulationSettings settings;
    settings.samples_per_pixel = quality;
    settings.threads = 1;
    return settings;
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

// Runs the passes of images 0 to image, as the screen saver's cycle does,
// leaving the engine with the last one's flame; the images before it are
// not drawn (their passes run on no pixels).
void run_sequence(FlameSequence& sequence, std::uint32_t image)
{
    for (std::uint32_t i = 0; i < image; i++) {
        worker_progress("sequence", i, image + 1);
        sequence.advance();
    }
    worker_progress("sequence", image, image + 1);
}

// Renders the --quality image of the flame the engine holds into result,
// reporting the chunks added as it goes.
void render_quality(std::uint32_t seed, std::uint32_t image, std::int32_t width, std::int32_t height,
                    std::int32_t quality)
{
    QualityRenderer renderer(width, height, one_thread(quality));
    renderer.start(velk::snapshot_flame(), seed, image);
    while (!renderer.complete()) {
        worker_progress("quality", double(renderer.chunks_added()), double(renderer.chunks()));
        renderer.add(kChunksPerStep);
    }
    worker_progress("develop", 1, 1);
    to_canvas(renderer.develop());
}

}  // namespace

extern "C" {

// The bytes a wallpaper of width × height at this quality needs at its peak:
// the sequence's two windows and the result, and the renderer's own.
EMSCRIPTEN_KEEPALIVE double velk_wallpaper_bytes(std::int32_t width, std::int32_t height, std::int32_t quality)
{
    return double(velk::web::image_memory_bytes(width, height, quality));
}

// Renders image `image` of seed at width × height: with --quality at
// `quality` samples a pixel, or as the screen saver draws it if quality is 0.
// Returns the R, G, B, 255 bytes, valid until the next call.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* velk_wallpaper(std::uint32_t seed, std::uint32_t image, std::int32_t width,
                                                         std::int32_t height, std::int32_t quality)
{
    FlameSequence sequence(width, height, seed);
    run_sequence(sequence, image);
    if (quality <= 0) {
        to_canvas(sequence.next().pixels());
    } else {
        sequence.advance();
        render_quality(seed, image, width, height, quality);
    }
    worker_progress("done", 1, 1);
    return result.data();
}

}
