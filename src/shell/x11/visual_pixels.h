// The renderer's words 0x00RRGGBB as an X visual's 32-bit pixels: its channel
// masks (10 bits a channel on a 30-bit screen), an opaque alpha where the
// depth has bits beyond the three channels, and the server's byte order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velk {

class VisualPixels {
public:
    // For a visual with these masks and depth, whose images are stored most
    // significant byte first when msb_first.
    VisualPixels(unsigned long red_mask, unsigned long green_mask, unsigned long blue_mask, int depth, bool msb_first);
    // Whether the visual takes the words as they are: no conversion needed.
    bool plain() const { return plain_; }
    // The visual's pixel for one word.
    std::uint32_t pixel(std::uint32_t word) const;
    // count words as the visual's pixels, from into to.
    void convert(const std::uint32_t* from, std::uint32_t* to, std::size_t count) const;

private:
    using Table = std::array<std::uint32_t, 256>;
    static Table channel(unsigned long mask);

    Table red_;
    Table green_;
    Table blue_;
    std::uint32_t alpha_;
    bool swap_;
    bool plain_;
};

}  // namespace velk
