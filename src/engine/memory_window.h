// The null backend: a window that is only its back buffer in memory. Used by
// the tests, the benchmark and the headless renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "VelkFlameSS.h"

namespace velk {

class MemoryWindow final : public Window {
public:
    // A black back buffer of width × height pixels.
    MemoryWindow(std::int32_t width, std::int32_t height)
        : width_(width), pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    {
    }

    std::uint32_t* obtain() override
    {
        passes_++;
        return pixels_.data();
    }
    void copy() override { copies_++; }
    void release() override {}

    // The back buffer, row-major, 0x00RRGGBB.
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }
    // The pixel at column px, row py.
    std::uint32_t at(std::int32_t px, std::int32_t py) const
    {
        return pixels_[static_cast<std::size_t>(py) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(px)];
    }
    // Paints the back buffer black, as the image cycle does before each image.
    void clear() { pixels_.assign(pixels_.size(), 0); }
    // How many times the renderer asked for the back buffer to be shown.
    long copies() const { return copies_; }
    // How many passes obtained the back buffer.
    long passes() const { return passes_; }

private:
    std::int32_t width_;
    std::vector<std::uint32_t> pixels_;
    long copies_ = 0;
    long passes_ = 0;
};

}  // namespace velk
