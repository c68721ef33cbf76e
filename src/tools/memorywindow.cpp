// The in-memory window.
#include "memorywindow.h"

#include <algorithm>

namespace velk::render {

// Both sides widen to size_t before multiplying, so the pixel count isn't computed in 32 bits.
MemoryWindow::MemoryWindow(std::int32_t width, std::int32_t height)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u)
{
}

std::uint32_t* MemoryWindow::obtain()
{
    // Stays valid between calls: no method here resizes pixels_.
    return pixels_.data();
}

void MemoryWindow::clear()
{
    std::fill(pixels_.begin(), pixels_.end(), 0u);
}

}  // namespace velk::render
