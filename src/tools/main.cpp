// velkflame-render: the screen saver's images as PNG files, with no display.
#include <chrono>
#include <cstdio>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "errors.h"
#include "image_run.h"
#include "interrupt.h"
#include "options.h"
#include "out_of_memory.h"
#include "outputs.h"
#include "pngfile.h"
#include "printable.h"
#include "progress.h"
#include "quality_run.h"
#include "sequence_start.h"
#include "writer.h"

namespace {

using namespace velk::render;

using Clock = std::chrono::steady_clock;

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Images rendered and waiting for, or being written by, the writing thread:
// a few, as render and PNG times vary from image to image, keep both busy;
// only one where the windows would then pass kDeepQueueBytes, so the largest
// sizes need no more memory than with a single image in flight.
constexpr std::int32_t kImagesInFlight = 3;
constexpr std::uint64_t kDeepQueueBytes = std::uint64_t{256} << 20;

std::int32_t images_in_flight(const Options& options)
{
    const std::uint64_t image = std::uint64_t(options.width) * std::uint64_t(options.height) * sizeof(std::uint32_t);
    return image * (kImagesInFlight + 1) <= kDeepQueueBytes ? kImagesInFlight : 1;
}

void render(const Options& options, Clock::time_point started)
{
    const ImageRun run(options);
    const std::int32_t in_flight = images_in_flight(options);
    // Each image handed over keeps its window, and the next renders into one more.
    const auto sequence = start_sequence(options.width, options.height, run.seed(), in_flight + 1);
    ImageWriter writer(options.width, options.height, false, in_flight);
    Progress progress(stderr, ::isatty(STDERR_FILENO) == 1, options.first, run.count(), started);
    for (std::int32_t i = 0; i < options.first; i++) {
        sequence->advance();
        progress.image_skipped(i + 1);
    }
    for (std::int32_t i = options.first; i < options.images; i++) {
        const velk::MemoryWindow& image = sequence->next();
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

// One line for a failure that ends the run; it replaces a progress line on a
// terminal rather than joining it. Paths in it are shown escaped.
int fail(const std::string& message)
{
    if (::isatty(STDERR_FILENO) == 1)
        std::fputs("\r\033[K", stderr);
    velk::cli::report("velkflame-render", velk::cli::printable(message));
    return kExitFailed;
}

}  // namespace

int main(int argc, char** argv)
{
    const Clock::time_point started = Clock::now();
    const ParseResult parsed = parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        velk::cli::report("velkflame-render", parsed.error);
        return kExitUsage;
    }
    const Options& options = parsed.options;
    install_interrupt_handler();
    try {
        if (options.mode == Mode::help)
            std::fputs(usage_text(), stdout);
        else if (options.mode == Mode::palettes)
            write_palettes(options);
        else if (options.mode == Mode::quality)
            return render_quality(options, started);
        else
            render(options, started);
    } catch (const WriteError& error) {
        return fail(error.what());
    } catch (const OutOfMemory& error) {
        return fail(error.what());
    } catch (const std::bad_alloc&) {
        // The large buffers say what they are; a small allocation that fails
        // after them can only say this much.
        return fail("out of memory");
    } catch (const std::system_error& error) {
        // Nothing but starting a thread throws this here.
        return fail(std::string("cannot start a thread: ") + error.code().message());
    }
    return 0;
}
