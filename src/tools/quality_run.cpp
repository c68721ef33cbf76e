// The --quality run: each image's 25 plain passes advance the screen saver's
// sequence as always (on a screen of no pixels: only the flame they leave is
// used); that flame is then rendered again from streams of its own.
#include "quality_run.h"

#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

#include "image_run.h"
#include "out_of_memory.h"
#include "outputs.h"
#include "pngfile.h"
#include "progress.h"
#include "quality_render.h"
#include "sequence.h"

namespace velk::render {

namespace {

constexpr int kExitUsage = 2;
constexpr std::uint64_t kMib = 1u << 20;

std::string mib(std::uint64_t bytes)
{
    return std::to_string((bytes + kMib - 1) / kMib) + " MiB";
}

// The one-line refusal of a render over the limit, naming what costs the
// memory, or "".
std::string memory_error(const Options& options, std::int32_t threads)
{
    const QualityMemory memory = quality_memory(options.width, options.height, options.quality, threads);
    if (memory.total() <= options.quality.max_memory_mib * kMib)
        return "";
    return "--quality at " + std::to_string(options.width) + "x" + std::to_string(options.height) + " needs "
           + mib(memory.total()) + ", over the limit of " + std::to_string(options.quality.max_memory_mib)
           + " MiB (raise it with --max-memory): " + mib(memory.histogram) + " of histogram (--supersample "
           + std::to_string(options.quality.supersample) + "), " + mib(memory.bins) + " of hits waiting for it, " + mib(memory.thread_buffers) + " for "
           + std::to_string(memory.threads) + " threads (--threads), " + mib(memory.rest) + " of filter rows and images";
}

// The renderer, its buffers allocated. Throws OutOfMemory naming the render.
std::unique_ptr<QualityRenderer> start_renderer(const Options& options)
{
    const std::uint64_t bytes = quality_memory_bytes(options.width, options.height, options.quality,
                                                     quality_threads(options.quality));
    const std::string what = "the --quality render's buffers at " + std::to_string(options.width) + "x"
                             + std::to_string(options.height) + " with --supersample "
                             + std::to_string(options.quality.supersample);
    return allocating(what, bytes, [&] {
        return std::make_unique<QualityRenderer>(options.width, options.height, options.quality);
    });
}

}  // namespace

int render_quality(const Options& options, std::chrono::steady_clock::time_point started)
{
    const std::string refusal = memory_error(options, quality_threads(options.quality));
    if (!refusal.empty()) {
        std::fprintf(stderr, "velkflame-render: %s\n", refusal.c_str());
        return kExitUsage;
    }
    const ImageRun run(options);
    const auto renderer = start_renderer(options);
    const auto sequence = start_sequence(options.width, options.height, run.seed());
    PngWriter writer(options.width, options.quality.transparent);
    Progress progress(stderr, ::isatty(STDERR_FILENO) == 1, options.first, run.count(), started);
    for (std::int32_t i = 0; i < options.images; i++) {
        // Only the flame the passes leave is rendered here, never their pixels.
        sequence->advance();
        if (i < options.first) {
            progress.image_skipped(i + 1);
            continue;
        }
        const auto& pixels = renderer->render(snapshot_flame(), run.seed(), static_cast<std::uint32_t>(i));
        if (!renderer->lit())
            std::fprintf(stderr, "velkflame-render: image %d: the flame leaves no point in the view\n", i);
        writer.write(options.out_dir + "/" + image_file_name(i, options.images), pixels.data(), options.height);
        progress.image_done(i + 1 - options.first);
    }
    writer.sync();
    progress.finish(run.summary(" at --quality " + std::to_string(options.quality.samples)));
    return 0;
}

}  // namespace velk::render
