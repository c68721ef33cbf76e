// The smooth image cycle. The plain passes of each image still run, on a
// screen of no pixels: they choose the flame and move the sequence on, so
// image K smooth is the flame of image K plain. The samples are added in steps
// of about kStep, each developed and shown; however it is cut, the
// finished image is the one velkflame-render --quality writes.
#include "smooth_cycle.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>

#include "errors.h"
#include "sequence.h"

namespace velk {

namespace {

// The sampling time between two updates of a growing image at most (a
// batch that takes longer is one step); with the preview and the copy it
// makes more than ten updates a second.
constexpr std::chrono::milliseconds kStep{50};

using Clock = std::chrono::steady_clock;

// The one line saying that smooth flames of width × height need `need`
// bytes, more than `limit`, and what is drawn instead: `chosen` cells a pixel
// along each side in place of `asked`, or for 0 the plain flames.
void report_fallback(std::int32_t width, std::int32_t height, std::uint64_t need, std::uint64_t limit,
                     std::int32_t asked, std::int32_t chosen)
{
    const std::string fallback = chosen == 0 ? "drawing the plain flames instead"
                                             : "drawing them with " + std::to_string(chosen * chosen)
                                                   + (chosen == 1 ? " histogram cell" : " histogram cells")
                                                   + " a pixel instead of " + std::to_string(asked * asked);
    std::fprintf(stderr, "velkflame: smooth flames at %dx%d need %s, more than the %llu MiB they may take: %s\n", width,
                 height, cli::mib_text(need).c_str(), static_cast<unsigned long long>(limit >> 20), fallback.c_str());
}

}  // namespace

SmoothCycle::SmoothCycle(std::int32_t samples_per_pixel, std::uint64_t memory_limit, render::ViewChoice view)
    : asked_supersample_(settings_.supersample), memory_limit_(memory_limit)
{
    settings_.samples_per_pixel = samples_per_pixel;
    settings_.view = view;
    settings_.threads = render::resolve_threads(0);
}

std::int32_t SmoothCycle::operator()(Platform& platform)
{
    if (!fits(xres, yres))
        return programdriver(platform);
    if (firstimage)
        seed_ = start_sequence(platform);
    if (!growing_ && !chosen_)
        choose_flame();
    if (!growing_)
        start_image(platform);
    grow(platform);
    if (renderer_->complete()) {
        growing_ = false;
        image_++;
        choose_flame();
        platform.sleep(cycle_settings.hold_milliseconds);
    }
    return 0;
}

// Whether smooth images of width × height fit in the memory limit. A size not
// weighed before is weighed once: the asked histogram, a smaller one, or
// none (the plain flames from then on), with one line on standard error
// when it is not the asked one.
bool SmoothCycle::fits(std::int32_t width, std::int32_t height)
{
    if (plain_ || (width == weighed_width_ && height == weighed_height_))
        return !plain_;
    weighed_width_ = width;
    weighed_height_ = height;
    render::AccumulationSettings asked = settings_;
    asked.supersample = asked_supersample_;
    settings_.supersample = affordable_supersample(width, height, asked, memory_limit_);
    if (settings_.supersample == asked_supersample_)
        return true;
    report_fallback(width, height, smooth_bytes(width, height, asked), memory_limit_, asked_supersample_,
                    settings_.supersample);
    plain_ = settings_.supersample == 0;
    if (plain_)
        renderer_.reset();
    return !plain_;
}

// The image's plain passes. If the window has a new size and the renderer
// more than one thread, the renderer for it is made on another core
// meanwhile, and its histogram touched on both once the passes are done, so
// the image's first shape waits neither for the two in turn nor for the
// system's pages.
void SmoothCycle::choose_flame()
{
    if ((renderer_ && width_ == xres && height_ == yres) || settings_.threads == 1) {
        run_passes();
        return;
    }
    renderer_.reset(); // the old histogram's memory given back before the new one's is taken
    std::future<void> made =
        std::async(std::launch::async, [this, width = xres, height = yres] { make_renderer(width, height); });
    run_passes();
    made.get();
    std::atomic<std::int64_t> next_block{0};
    std::thread helper([&] { renderer_->touch_blocks(next_block); });
    renderer_->touch_blocks(next_block);
    helper.join();
}

// The passes run on a screen of no pixels: they choose the flame and move
// the sequence on as on any screen, and nothing is plotted.
void SmoothCycle::run_passes()
{
    const std::int32_t width = xres;
    const std::int32_t height = yres;
    xres = 0;
    yres = 0;
    flame_ = run_passes_unseen(nowhere_);
    xres = width;
    yres = height;
    chosen_ = true;
}

// A black window, and a renderer at its present size.
void SmoothCycle::start_image(Platform& platform)
{
    platform.clear(ClientRes);
    if (!renderer_ || width_ != xres || height_ != yres)
        make_renderer(xres, yres);
    renderer_->start(flame_, seed_, image_);
    chosen_ = false;
    growing_ = true;
    first_step_ = true;
}

void SmoothCycle::make_renderer(std::int32_t width, std::int32_t height)
{
    renderer_.reset();
    renderer_ = std::make_unique<render::QualityRenderer>(width, height, settings_);
    width_ = width;
    height_ = height;
}

// One step: a chunk a thread at a time, another batch only while it is
// expected (as long as the last) to end within kStep (only one on the
// image's first step, for a quick first shape), then the image so far: its
// preview while it grows, the filtered image once it is complete. A stop
// request waits for one batch of chunks at most.
void SmoothCycle::grow(Platform& platform)
{
    const auto threads = static_cast<std::uint64_t>(settings_.threads);
    Clock::time_point before = Clock::now();
    const Clock::time_point deadline = before + (first_step_ ? std::chrono::milliseconds(0) : kStep);
    Clock::duration batch{};
    do {
        renderer_->add(threads);
        const Clock::time_point after = Clock::now();
        batch = after - before;
        before = after;
    } while (!renderer_->complete() && before + batch <= deadline);
    first_step_ = false;
    show(platform, renderer_->complete() ? renderer_->develop() : renderer_->preview());
}

void SmoothCycle::show(Platform& platform, const std::vector<std::uint32_t>& pixels)
{
    std::uint32_t* back_buffer = platform.obtain();
    std::copy(pixels.begin(), pixels.end(), back_buffer);
    platform.copy();
    platform.release();
}

}  // namespace velk
