// The screen saver's smooth mode: each image is the flame of the plain
// image of the same index, accumulated at the window's size on every core and
// shown as it grows, until it has its samples; then it holds, using nothing.
// Where its histogram would take more than the memory it may, the histogram
// has fewer cells a pixel, or the plain flames are drawn instead.
#pragma once

#include <cstdint>
#include <memory>

#include "flame_sampler.h"
#include "memory_window.h"
#include "quality_render.h"
#include "smooth_memory.h"
#include "velkflamess.h"

namespace velk {

class SmoothCycle {
public:
    // Images of samples_per_pixel samples per pixel, at the default tone
    // settings, through the camera `view` chooses, taking at most memory_limit bytes.
    explicit SmoothCycle(std::int32_t samples_per_pixel, std::uint64_t memory_limit = kNoMemoryLimit,
                         render::ViewChoice view = render::ViewChoice::fit);

    // The idle step: the next growth step of the current image (its first
    // step starts it), with the start-up on the first call; once the image is
    // complete, the next image's flame is chosen and the hold follows. Returns 0.
    std::int32_t operator()(Platform& platform);

    // The renderer, once the first image has started (for measurements).
    const render::QualityRenderer* renderer() const { return renderer_.get(); }

private:
    bool fits(std::int32_t width, std::int32_t height);
    void choose_flame();
    void run_passes();
    // A renderer for width × height, in place of any other.
    void make_renderer(std::int32_t width, std::int32_t height);
    void start_image(Platform& platform);
    void grow(Platform& platform);
    void show(Platform& platform, const std::vector<std::uint32_t>& pixels);

    render::AccumulationSettings settings_; // its threads resolved once
    std::int32_t asked_supersample_;
    std::uint64_t memory_limit_;
    std::int32_t weighed_width_ = 0;        // the size last weighed against the limit
    std::int32_t weighed_height_ = 0;
    bool plain_ = false;                    // the plain flames, as smooth ones do not fit
    std::unique_ptr<render::QualityRenderer> renderer_;
    MemoryWindow nowhere_{0, 0};            // where the plain passes run, plotting nothing
    std::int32_t width_ = 0;                // the renderer's size
    std::int32_t height_ = 0;
    std::uint32_t seed_ = 0;
    std::uint32_t image_ = 0;               // the index of the image the flame is for
    FlameSnapshot flame_{};
    bool chosen_ = false;                   // flame_ is the next image's
    bool growing_ = false;
    bool first_step_ = false;               // the next step is the image's first
};

}  // namespace velk
