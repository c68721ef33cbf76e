// The program's icon: decoding a Windows icon file's first picture.
#include "icon.h"

namespace velk {

namespace {

// The parts of an icon file that locate and shape its first picture.
struct Layout {
    std::size_t header;   // offset of the bitmap info header
    std::size_t colours;  // offset of the colour table
    std::size_t pixels;   // offset of the colour bits, bottom row first
    std::size_t mask;     // offset of the 1-bit transparency mask, bottom row first
    std::size_t pixel_stride;
    std::size_t mask_stride;
    int width;
    int height;
    int bits;
};

std::uint32_t read_le(const unsigned char* data, std::size_t at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; i--)
        value = value << 8 | data[at + static_cast<std::size_t>(i)];
    return value;
}

std::size_t row_stride(int width, int bits)
{
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
}

// Reads the directory and the bitmap header; false when they do not describe a
// picture this decoder knows, or one that does not fit in the file.
bool read_layout(const unsigned char* data, std::size_t size, Layout& layout)
{
    if (size < 22 || read_le(data, 0, 2) != 0 || read_le(data, 2, 2) != 1 || read_le(data, 4, 2) == 0)
        return false;
    layout.header = read_le(data, 18, 4);
    if (layout.header > size || size - layout.header < 40 || read_le(data, layout.header, 4) < 40)
        return false;
    const unsigned char* header = data + layout.header;
    layout.width = static_cast<int>(read_le(header, 4, 4));
    layout.height = static_cast<int>(read_le(header, 8, 4)) / 2; // colour bits and mask
    layout.bits = static_cast<int>(read_le(header, 14, 2));
    const std::uint32_t compression = read_le(header, 16, 4);
    const std::uint32_t used = read_le(header, 32, 4);
    if (layout.width <= 0 || layout.width > 256 || layout.height <= 0 || layout.height > 256 || compression != 0)
        return false;
    if (layout.bits != 1 && layout.bits != 4 && layout.bits != 8 && layout.bits != 24 && layout.bits != 32)
        return false;
    const std::size_t colour_count = layout.bits > 8 ? 0 : used != 0 ? used : 1u << layout.bits;
    layout.colours = layout.header + read_le(header, 0, 4);
    layout.pixels = layout.colours + 4 * colour_count;
    layout.pixel_stride = row_stride(layout.width, layout.bits);
    layout.mask_stride = row_stride(layout.width, 1);
    layout.mask = layout.pixels + layout.pixel_stride * static_cast<std::size_t>(layout.height);
    return colour_count <= 256 && layout.mask + layout.mask_stride * static_cast<std::size_t>(layout.height) <= size;
}

// The colour of pixel column of a bottom-up row, as 0xAARRGGBB, opaque.
std::uint32_t colour_at(const unsigned char* data, const Layout& layout, const unsigned char* row, int column)
{
    const std::size_t at = static_cast<std::size_t>(column);
    if (layout.bits == 32)
        return read_le(row, at * 4, 4) | 0xFF000000u;
    if (layout.bits == 24)
        return read_le(row, at * 3, 3) | 0xFF000000u;
    const std::size_t bit = at * static_cast<std::size_t>(layout.bits);
    const unsigned shift = 8 - static_cast<unsigned>(layout.bits) - static_cast<unsigned>(bit % 8);
    const unsigned index = (row[bit / 8] >> shift) & ((1u << layout.bits) - 1);
    return read_le(data, layout.colours + 4 * index, 3) | 0xFF000000u;
}

bool masked(const unsigned char* mask_row, int column)
{
    return (mask_row[column / 8] >> (7 - column % 8) & 1) != 0;
}

}  // namespace

bool decode_icon(const unsigned char* data, std::size_t size, IconImage& image)
{
    Layout layout;
    if (!read_layout(data, size, layout))
        return false;
    image.width = layout.width;
    image.height = layout.height;
    image.argb.assign(static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height), 0u);
    for (int y = 0; y < layout.height; y++) {
        const std::size_t from_bottom = static_cast<std::size_t>(layout.height - 1 - y);
        const unsigned char* row = data + layout.pixels + layout.pixel_stride * from_bottom;
        const unsigned char* mask_row = data + layout.mask + layout.mask_stride * from_bottom;
        for (int column = 0; column < layout.width; column++) {
            if (!masked(mask_row, column))
                image.argb[static_cast<std::size_t>(y * layout.width + column)] = colour_at(data, layout, row, column);
        }
    }
    return true;
}

}  // namespace velk
