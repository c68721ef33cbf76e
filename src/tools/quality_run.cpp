// The --quality run: each image's 25 plain passes advance the screen saver's
// sequence as always (the back buffer is not written out); the flame they
// drew is then rendered again from streams of its own.
#include "quality_run.h"

#include <cstdio>
#include <string>

#include <unistd.h>

#include "image_run.h"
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
           + std::to_string(options.quality.supersample) + "), " + mib(memory.thread_buffers) + " for "
           + std::to_string(memory.threads) + " threads (--threads), " + mib(memory.rest) + " of filter rows and images";
}

}  // namespace

int render_quality(const Options& options)
{
    const std::string refusal = memory_error(options, quality_threads(options.quality));
    if (!refusal.empty()) {
        std::fprintf(stderr, "velkflame-render: %s\n", refusal.c_str());
        return kExitUsage;
    }
    const ImageRun run(options);
    FlameSequence sequence(options.width, options.height, run.seed());
    QualityRenderer renderer(options.width, options.height, options.quality);
    PngWriter writer(options.width, options.quality.transparent);
    Progress progress(stderr, ::isatty(STDERR_FILENO) == 1, run.count());
    for (std::int32_t i = 0; i < options.images; i++) {
        sequence.next();
        if (i < options.first)
            continue;
        const auto& pixels = renderer.render(snapshot_flame(), run.seed(), static_cast<std::uint32_t>(i));
        if (!renderer.lit())
            std::fprintf(stderr, "velkflame-render: image %d: the flame leaves no point in the view\n", i);
        writer.write(options.out_dir + "/" + image_file_name(i, options.images), pixels.data(), options.height);
        progress.image_done(i + 1 - options.first);
    }
    writer.sync();
    progress.finish(run.summary(" at --quality " + std::to_string(options.quality.samples)));
    return 0;
}

}  // namespace velk::render
