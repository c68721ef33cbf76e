// The renderer's words as an X visual's pixels.
#include "visual_pixels.h"

namespace velk {

namespace {

// The byte at the lowest address of a 1 is zero only where the most significant byte is stored
// first.
bool host_msb_first()
{
    const std::uint32_t probe = 1;
    return *reinterpret_cast<const unsigned char*>(&probe) == 0;
}

std::uint32_t depth_bits(int depth)
{
    // Shifting a 32-bit value by 32 is undefined, so full depth is answered apart; depth 24 gives
    // 0xFFFFFF.
    return depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1u;
}

std::uint32_t byte_swapped(std::uint32_t pixel)
{
    return pixel >> 24 | (pixel >> 8 & 0xFF00u) | (pixel << 8 & 0xFF0000u) | pixel << 24;
}

}  // namespace

// alpha_ and swap_ must stay declared before plain_, which reads them. Depth 32 with three 8-bit
// masks leaves alpha 0xFF000000; depth 24 leaves 0.
VisualPixels::VisualPixels(unsigned long red_mask, unsigned long green_mask, unsigned long blue_mask, int depth,
                           bool msb_first)
    : red_(channel(red_mask)),
      green_(channel(green_mask)),
      blue_(channel(blue_mask)),
      alpha_(depth_bits(depth) & ~static_cast<std::uint32_t>(red_mask | green_mask | blue_mask)),
      swap_(msb_first != host_msb_first()),
      plain_(red_mask == 0xFF0000 && green_mask == 0xFF00 && blue_mask == 0xFF && alpha_ == 0 && !swap_)
{
}

// An 8-bit level spread over the mask's bits: wider channels repeat its top
// bits below it, so white stays full white; narrower ones keep its top bits.
VisualPixels::Table VisualPixels::channel(unsigned long mask)
{
    int shift = 0;
    int bits = 0;
    // An empty mask skips both loops, leaving bits at 0 and the table all zero.
    while (mask != 0 && (mask >> shift & 1) == 0)
        shift++;
    while (bits < 32 && (mask >> (shift + bits) & 1) != 0)
        bits++;
    Table table{};
    for (std::uint32_t level = 0; level < 256; level++) {
        std::uint64_t spread = 0;
        // For 10 bits, level 0xAB is repeated to 0xABAB, then loses its low 6 bits: 0x2AE.
        for (int filled = 0; filled < bits; filled += 8)
            spread = spread << 8 | level;
        const int total = (bits + 7) / 8 * 8;
        table[level] = bits == 0 ? 0 : static_cast<std::uint32_t>(spread >> (total - bits) << shift);
    }
    return table;
}

std::uint32_t VisualPixels::pixel(std::uint32_t word) const
{
    const std::uint32_t value = red_[word >> 16 & 0xFF] | green_[word >> 8 & 0xFF] | blue_[word & 0xFF] | alpha_;
    // The swap comes last because the tables and alpha hold host-order values.
    return swap_ ? byte_swapped(value) : value;
}

void VisualPixels::convert(const std::uint32_t* from, std::uint32_t* to, std::size_t count) const
{
    // Each word is read before its pixel is written, so from and to may be the same buffer.
    for (std::size_t i = 0; i < count; i++)
        to[i] = pixel(from[i]);
}

}  // namespace velk
