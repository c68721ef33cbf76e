// The --quality run: each image's plain passes advance the screen saver's
// sequence as always (on a screen of no pixels: only the flame they leave is
// used); that flame is then rendered again from streams of its own. While an
// image accumulates on every thread, the next image's passes run on a thread
// of their own and the image before is compressed on the writer's.
#include "quality_run.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "errors.h"
#include "image_run.h"
#include "interrupt.h"
#include "out_of_memory.h"
#include "outputs.h"
#include "progress.h"
#include "quality_render.h"
#include "sequence_start.h"
#include "writer.h"

namespace velk::render {

namespace {

constexpr int kExitUsage = 2;
constexpr std::uint64_t kMib = 1u << 20;

// The copy of an image that the writer compresses while the next
// accumulates, in bytes: none when only one image is written.
std::uint64_t copy_bytes(const Options& options)
{
    const std::uint64_t pixels = std::uint64_t(options.width) * std::uint64_t(options.height);
    return options.images - options.first > 1 ? pixels * sizeof(std::uint32_t) : 0;
}

// The one-line refusal of a render over the limit, naming what costs the
// memory, or "".
std::string memory_error(const Options& options)
{
    const AccumulationSettings& settings = options.quality.settings;
    const QualityMemory memory = quality_memory(options.width, options.height, settings);
    const std::uint64_t total = quality_run_bytes(options);
    if (total <= options.quality.max_memory_mib * kMib)
        return "";
    return "--quality at " + std::to_string(options.width) + "x" + std::to_string(options.height) + " needs "
           + cli::mib_text(total) + ", over the limit of " + std::to_string(options.quality.max_memory_mib)
           + " MiB (raise it with --max-memory): " + cli::mib_text(memory.histogram) + " of histogram (--supersample "
           + std::to_string(settings.supersample) + "), " + cli::mib_text(memory.bins) + " of hits waiting for it, "
           + cli::mib_text(memory.thread_buffers) + " for " + std::to_string(memory.threads)
           + (memory.threads == 1 ? " thread" : " threads") + " (--threads), "
           + cli::mib_text(memory.image + copy_bytes(options)) + " of images";
}

// The renderer, its buffers allocated. Throws OutOfMemory naming the render.
std::unique_ptr<QualityRenderer> start_renderer(const Options& options)
{
    const AccumulationSettings& settings = options.quality.settings;
    const std::uint64_t bytes = quality_memory(options.width, options.height, settings).total();
    const std::string what = "the --quality render's buffers at " + std::to_string(options.width) + "x"
                             + std::to_string(options.height) + " with --supersample "
                             + std::to_string(settings.supersample);
    return allocating(what, bytes, [&] {
        return std::make_unique<QualityRenderer>(options.width, options.height, settings);
    });
}

// The copy of an image that the writer compresses while the next accumulates.
std::vector<std::uint32_t> image_copy(const Options& options)
{
    const std::uint64_t pixels = std::uint64_t(options.width) * std::uint64_t(options.height);
    const std::string what = "the copy of the " + std::to_string(options.width) + "x"
                             + std::to_string(options.height) + " image being written";
    return allocating(what, pixels * sizeof(std::uint32_t), [&] { return std::vector<std::uint32_t>(pixels); });
}

// How the images are compressed: in runs of about 270 rows deflated at once
// on the render's threads, so that the last image's compression does not hold
// the other cores idle. The runs follow from the height alone, so a file's
// bytes do not depend on the thread count.
PngCompression image_compression(const Options& options)
{
    constexpr std::int32_t kRunRows = 270;
    constexpr std::int32_t kMostRuns = 8;
    PngCompression compression;
    compression.parts = std::clamp(options.height / kRunRows, 1, kMostRuns);
    compression.threads = options.quality.settings.threads;
    return compression;
}

// The images before --first: their passes run in order, and nothing more.
void skip_images(FlameSequence& sequence, Progress& progress, std::int32_t first)
{
    for (std::int32_t i = 0; i < first; i++) {
        sequence.advance();
        progress.image_skipped(i + 1);
    }
}

// The next image's passes run; only the flame they leave is rendered, never their pixels.
FlameSnapshot next_flame(FlameSequence& sequence)
{
    return sequence.next_flame();
}

// next_flame() on a thread of its own, which keeps the ending signals blocked.
std::future<FlameSnapshot> passes_beside(FlameSequence& sequence)
{
    const SignalsHeld held;
    return std::async(std::launch::async, [&sequence] { return next_flame(sequence); });
}

// Builds the renderer and returns the first image's flame: the images before
// --first run their passes, then the first image's, on this thread. With a
// core to spare the renderer is built and its histogram's pages touched
// meanwhile on another thread, then on both, so that neither its buffers nor
// the first accumulation wait for the system to hand out their memory.
FlameSnapshot first_flame(std::unique_ptr<QualityRenderer>& renderer, FlameSequence& sequence, Progress& progress,
                          const Options& options)
{
    if (options.quality.settings.threads == 1) {
        renderer = start_renderer(options);
        skip_images(sequence, progress, options.first);
        return next_flame(sequence);
    }
    std::atomic<std::int64_t> next_block{0};
    std::promise<QualityRenderer*> built;
    std::future<QualityRenderer*> ready = built.get_future();
    std::future<std::unique_ptr<QualityRenderer>> building;
    {
        const SignalsHeld held;
        building = std::async(std::launch::async, [&] {
            std::unique_ptr<QualityRenderer> made;
            try {
                made = start_renderer(options);
            } catch (...) {
                built.set_exception(std::current_exception());
                throw;
            }
            built.set_value(made.get());
            made->touch_blocks(next_block);
            return made;
        });
    }
    skip_images(sequence, progress, options.first);
    const FlameSnapshot flame = next_flame(sequence);
    ready.get()->touch_blocks(next_block);
    renderer = building.get();
    return flame;
}

// Renders image `image` of flame, then leaves the next image's flame in it if
// there is a next image. Its passes run meanwhile: they touch only the
// engine's state, which the render never reads (start() copies the flame, and
// the palettes are constant).
const std::vector<std::uint32_t>& render_image(QualityRenderer& renderer, FlameSequence& sequence,
                                               FlameSnapshot& flame, std::uint32_t seed, std::int32_t image,
                                               bool last)
{
    std::future<FlameSnapshot> following;
    if (!last)
        following = passes_beside(sequence);
    const auto& pixels = renderer.render(flame, seed, static_cast<std::uint32_t>(image));
    if (following.valid())
        flame = following.get();
    return pixels;
}

// Hands the writer image `name` once the image before is in place: a copy of
// pixels, which the renderer overwrites with the next image, or for the last
// image the renderer's own pixels, which it leaves as they are.
void hand_over(ImageWriter& writer, const std::string& name, const std::vector<std::uint32_t>& pixels,
               std::vector<std::uint32_t>& copy, bool last)
{
    writer.complete();
    if (last) {
        writer.write(name, pixels.data());
        return;
    }
    std::copy(pixels.begin(), pixels.end(), copy.begin());
    writer.write(name, copy.data());
}

}  // namespace

std::uint64_t quality_run_bytes(const Options& options)
{
    return quality_memory(options.width, options.height, options.quality.settings).total() + copy_bytes(options);
}

int render_quality(const Options& asked, std::chrono::steady_clock::time_point started)
{
    Options options = asked;
    options.quality.settings.threads = resolve_threads(asked.quality.settings.threads);
    const std::string refusal = memory_error(options);
    if (!refusal.empty()) {
        cli::report("velkflame-render", refusal);
        return kExitUsage;
    }
    const ImageRun run(options);
    // Only the flames are needed: the sequence keeps no image.
    const auto sequence = start_sequence(options.width, options.height, run.seed(), 0);
    std::vector<std::uint32_t> copy = run.count() > 1 ? image_copy(options) : std::vector<std::uint32_t>{};
    std::unique_ptr<QualityRenderer> renderer; // outlives the writer, which may still be reading its pixels
    ImageWriter writer(options.width, options.height, options.quality.settings.transparent, 1,
                       image_compression(options));
    Progress progress(stderr, ::isatty(STDERR_FILENO) == 1, options.first, run.count(), started);
    FlameSnapshot flame = first_flame(renderer, *sequence, progress, options);
    for (std::int32_t i = options.first; i < options.images; i++) {
        const bool last = i + 1 == options.images;
        const auto& pixels = render_image(*renderer, *sequence, flame, run.seed(), i, last);
        if (!renderer->lit())
            std::fprintf(stderr, "velkflame-render: image %d: the flame leaves no point in the view\n", i);
        hand_over(writer, options.out_dir + "/" + image_file_name(i, options.images), pixels, copy, last);
        progress.image_done(writer.written());
    }
    writer.finish();
    progress.image_done(writer.written());
    progress.finish(run.summary(" at --quality " + std::to_string(options.quality.settings.samples_per_pixel)));
    return 0;
}

}  // namespace velk::render
