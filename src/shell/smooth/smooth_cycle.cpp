// The smooth image cycle. The plain passes of each image still run, into a
// window nobody sees: they choose the flame and move the sequence on, so
// image K smooth is the flame of image K plain. The budget is added in steps
// of about kStep, each developed and shown; however it is cut, the
// finished image is the one velkflame-render --quality writes.
#include "smooth_cycle.h"

#include <algorithm>
#include <chrono>

namespace velk {

namespace {

constexpr std::uint32_t kPassesPerImage = 25;

// The sampling time between two updates of a growing image; with the
// develop and the copy it makes some ten updates a second.
constexpr std::chrono::milliseconds kStep{50};

using Clock = std::chrono::steady_clock;

}  // namespace

SmoothCycle::SmoothCycle(std::int32_t density)
{
    quality_.samples = density;
}

std::int32_t SmoothCycle::operator()(Platform& platform)
{
    if (firstimage)
        seed_ = start_sequence(platform);
    if (!growing_ && !chosen_)
        choose_flame(platform);
    if (!growing_)
        start_image(platform);
    grow(platform);
    if (renderer_->complete()) {
        growing_ = false;
        image_++;
        choose_flame(platform);
        platform.sleep(cycle_settings.hold_milliseconds);
    }
    return 0;
}

// The image's 25 plain passes, drawn where nobody sees them.
void SmoothCycle::choose_flame(Platform& platform)
{
    const auto pixels = static_cast<std::size_t>(xres) * static_cast<std::size_t>(yres);
    if (!scratch_ || scratch_->pixels().size() != pixels)
        scratch_ = std::make_unique<MemoryWindow>(xres, yres);
    scratch_->clear();
    g_hWnd = scratch_.get();
    for (std::uint32_t pass = 0; pass < kPassesPerImage; pass++)
        flame(pass);
    g_hWnd = &platform;
    flame_ = snapshot_flame();
    chosen_ = true;
}

// A black window, and a renderer at its present size.
void SmoothCycle::start_image(Platform& platform)
{
    platform.clear(ClientRes);
    if (!renderer_ || width_ != xres || height_ != yres) {
        renderer_.reset();
        renderer_ = std::make_unique<render::QualityRenderer>(xres, yres, quality_);
        width_ = xres;
        height_ = yres;
    }
    renderer_->start(flame_, seed_, image_);
    chosen_ = false;
    growing_ = true;
    first_step_ = true;
}

// One step: a chunk a thread at a time for about kStep (only one on
// the image's first step, for a quick first shape), then the image so far.
// A stop request waits for one batch of chunks at most.
void SmoothCycle::grow(Platform& platform)
{
    const auto threads = static_cast<std::uint64_t>(render::quality_threads(quality_));
    const Clock::time_point deadline = Clock::now() + (first_step_ ? std::chrono::milliseconds(0) : kStep);
    do
        renderer_->add(threads);
    while (!renderer_->complete() && Clock::now() < deadline);
    first_step_ = false;
    show(platform, renderer_->develop());
}

void SmoothCycle::show(Platform& platform, const std::vector<std::uint32_t>& pixels)
{
    std::uint32_t* back_buffer = platform.obtain();
    std::copy(pixels.begin(), pixels.end(), back_buffer);
    platform.copy();
    platform.release();
}

}  // namespace velk
