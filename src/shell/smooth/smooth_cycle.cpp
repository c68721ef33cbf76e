// The smooth image cycle. The plain passes of each image still run, into a
// window nobody sees: they choose the flame and move the sequence on, so
// image K smooth is the flame of image K plain. The budget is added in steps
// of about kStepSeconds, each developed and shown; however it is cut, the
// finished image is the one velkflame-render --quality writes.
#include "smooth_cycle.h"

#include <algorithm>

namespace velk {

namespace {

constexpr std::uint32_t kPassesPerImage = 25;

// The sampling time between two updates of a growing image; with the
// develop and the copy it makes some ten updates a second.
constexpr double kStepSeconds = 0.05;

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
    step_chunks_ = static_cast<std::uint64_t>(render::quality_threads(quality_));
}

// One step: as many chunks as fit kStepSeconds at the last step's pace (one
// a thread at first, for a quick first shape), then the image so far.
void SmoothCycle::grow(Platform& platform)
{
    const Clock::time_point begin = Clock::now();
    renderer_->add(step_chunks_);
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    const auto threads = static_cast<std::uint64_t>(render::quality_threads(quality_));
    const double per_chunk = seconds / static_cast<double>(step_chunks_);
    const auto fit = static_cast<std::uint64_t>(kStepSeconds / std::max(per_chunk, 1e-6));
    step_chunks_ = std::clamp<std::uint64_t>(fit / threads * threads, threads, 64 * threads);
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
