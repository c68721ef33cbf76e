// The window with no screen: the renderer's back buffer in memory, nothing to copy to.
#pragma once

#include <cstdint>
#include <vector>

#include "VelkFlameSS.h"

namespace velk::render {

class MemoryWindow final : public Window {
public:
    // A black back buffer of width × height words, allocated once.
    MemoryWindow(std::int32_t width, std::int32_t height);

    std::uint32_t* obtain() override;
    // There is no screen to refresh.
    void copy() override {}
    void release() override {}

    // Turns every pixel black, as the screen saver does between images.
    void clear();

    // The back buffer, row-major, each pixel 0x00RRGGBB.
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }

private:
    std::int32_t width_;
    std::int32_t height_;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace velk::render
