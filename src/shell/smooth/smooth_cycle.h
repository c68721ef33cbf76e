// The screen saver's smooth mode: each image is the flame of the plain
// image of the same index, accumulated at the window's size on every core and
// shown as it grows, until it has its budget; then it holds, using nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "flame_sampler.h"
#include "memory_window.h"
#include "quality_render.h"
#include "velkflamess.h"

namespace velk {

class SmoothCycle {
public:
    // Images of density samples per pixel, at the default tone settings.
    explicit SmoothCycle(std::int32_t density);

    // The idle step: the next growth step of the current image (its first
    // step starts it), with the start-up on the first call; once the image is
    // complete, the next image's flame is chosen and the hold follows. Returns 0.
    std::int32_t operator()(Platform& platform);

    // The renderer, once the first image has started (for measurements).
    const render::QualityRenderer* renderer() const { return renderer_.get(); }

private:
    void choose_flame(Platform& platform);
    void start_image(Platform& platform);
    void grow(Platform& platform);
    void show(Platform& platform, const std::vector<std::uint32_t>& pixels);

    render::QualityOptions quality_;
    std::unique_ptr<render::QualityRenderer> renderer_;
    std::unique_ptr<MemoryWindow> scratch_; // where the plain passes draw, unseen
    std::int32_t width_ = 0;                // the renderer's and scratch's size
    std::int32_t height_ = 0;
    std::uint32_t seed_ = 0;
    std::uint32_t image_ = 0;               // the index of the image the flame is for
    FlameSnapshot flame_{};
    bool chosen_ = false;                   // flame_ is the next image's
    bool growing_ = false;
    bool first_step_ = false;               // the next step is the image's first
};

}  // namespace velk
