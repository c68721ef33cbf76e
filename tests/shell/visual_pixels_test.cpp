// The renderer's words as X visuals' pixels: channels spread over the masks'
// widths, alpha opaque where the depth has bits to spare, the server's byte
// order.
#include <gtest/gtest.h>

#include "visual_pixels.h"

namespace velk {
namespace {

struct VisualCase {
    const char* name;
    unsigned long red, green, blue;
    int depth;
    bool msb_first;
    bool plain;
    std::uint32_t word;
    std::uint32_t pixel;
};

constexpr VisualCase kVisuals[] = {
    {"TwentyFour", 0xFF0000, 0xFF00, 0xFF, 24, false, true, 0x3C24F4, 0x3C24F4},
    {"ThirtyBits", 0x3FF00000, 0xFFC00, 0x3FF, 30, false, false, 0x3C24F4, 240u << 20 | 144u << 10 | 979u},
    {"ThirtyBitsWhite", 0x3FF00000, 0xFFC00, 0x3FF, 30, false, false, 0xFFFFFF, 0x3FFFFFFF},
    {"AlphaOpaque", 0xFF0000, 0xFF00, 0xFF, 32, false, false, 0x000000, 0xFF000000},
    {"BlueFirst", 0xFF, 0xFF00, 0xFF0000, 24, false, false, 0x3C24F4, 0xF4243C},
    {"ServerMostSignificantFirst", 0xFF0000, 0xFF00, 0xFF, 24, true, false, 0x3C24F4, 0xF4243C00},
};

TEST(VisualPixels, WordsBecomeTheVisualsPixels)
{
    for (const VisualCase& c : kVisuals) {
        const VisualPixels format(c.red, c.green, c.blue, c.depth, c.msb_first);
        EXPECT_EQ(format.plain(), c.plain) << c.name;
        std::uint32_t converted = 0;
        format.convert(&c.word, &converted, 1);
        EXPECT_EQ(converted, c.pixel) << c.name;
    }
}

}  // namespace
}  // namespace velk
