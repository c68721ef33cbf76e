// velkflame-render: the screen saver's images as PNG files, with no display.
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "image_run.h"
#include "interrupt.h"
#include "options.h"
#include "outputs.h"
#include "pngfile.h"
#include "progress.h"
#include "quality_run.h"
#include "sequence.h"
#include "writer.h"

namespace {

using namespace velk::render;

constexpr int kExitWriteFailed = 1;
constexpr int kExitUsage = 2;

void render(const Options& options)
{
    const ImageRun run(options);
    FlameSequence sequence(options.width, options.height, run.seed());
    ImageWriter writer(options.width, options.height);
    Progress progress(stderr, ::isatty(STDERR_FILENO) == 1, run.count());
    for (std::int32_t i = 0; i < options.images; i++) {
        const velk::MemoryWindow& image = sequence.next();
        if (i < options.first)
            continue;
        writer.write(options.out_dir + "/" + image_file_name(i, options.images), image.pixels().data());
        progress.image_done(writer.written());
    }
    writer.finish();
    progress.image_done(writer.written());
    progress.finish(run.summary());
}

void write_palettes(const Options& options)
{
    const std::vector<std::uint32_t> strip = palette_strip(options.scale);
    PngWriter writer(velk::kPaletteEntries * options.scale);
    writer.write(options.palettes_file, strip.data(), velk::kPalettes * options.scale);
    writer.sync();
}

}  // namespace

int main(int argc, char** argv)
{
    const ParseResult parsed = parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "velkflame-render: %s\n", parsed.error.c_str());
        return kExitUsage;
    }
    const Options& options = parsed.options;
    install_interrupt_handler();
    try {
        if (options.mode == Mode::help)
            std::fputs(usage_text(), stdout);
        else if (options.mode == Mode::palettes)
            write_palettes(options);
        else if (options.quality.samples > 0)
            return render_quality(options);
        else
            render(options);
    } catch (const WriteError& error) {
        // Replaces a progress line on a terminal rather than joining it.
        if (::isatty(STDERR_FILENO) == 1)
            std::fputs("\r\033[K", stderr);
        std::fprintf(stderr, "velkflame-render: %s\n", error.what());
        return kExitWriteFailed;
    }
    return 0;
}
