// PNG decoding with libpng, for 8-bit RGB and RGBA files.
#include "pngread.h"

#include <csetjmp>
#include <cstdio>

#include <png.h>

namespace {

// Turns a PNG on disk into packed 32-bit pixels in two steps: decode() fills a byte buffer row by
// row through libpng, then read_png() packs each 3 or 4 bytes into one integer. A libpng failure
// lands in on_error(), which stores the message in the caller's string and jumps back to the
// setjmp in decode(). The buffer and the result belong to read_png(), so that jump skips none of
// their destructors.
[[noreturn]] void on_error(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

// Drops warnings, so that error stays empty for a file that still decodes.
void on_warning(png_structp, png_const_charp) {}

// Decodes into out; false on failure. Only plain data is live across setjmp.
bool decode(std::FILE* file, DecodedPng& out, std::vector<png_byte>& bytes, std::string& error)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, on_error, on_warning);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    out.bit_depth = png_get_bit_depth(png, info);
    out.color_type = png_get_color_type(png, info);
    // png_error() ends in on_error() too, so an unsupported format takes the same cleanup path as
    // a damaged file.
    if (out.bit_depth != 8 || (out.color_type != PNG_COLOR_TYPE_RGB && out.color_type != PNG_COLOR_TYPE_RGB_ALPHA))
        png_error(png, "not 8-bit RGB or RGBA");
    const std::size_t channels = out.color_type == PNG_COLOR_TYPE_RGB ? 3 : 4;
    bytes.resize(std::size_t{out.width} * out.height * channels);
    for (png_uint_32 y = 0; y < out.height; y++)
        png_read_row(png, bytes.data() + std::size_t{y} * out.width * channels, nullptr);
    // Reads on to the end of the file, so damage after the last row also fails.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

DecodedPng read_png(const std::string& path, std::string& error)
{
    DecodedPng out;
    std::vector<png_byte> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot open " + path;
        return {};
    }
    bool ok = decode(file, out, bytes, error);
    std::fclose(file);
    if (!ok)
        return {};
    const std::size_t channels = out.color_type == PNG_COLOR_TYPE_RGB ? 3 : 4;
    out.pixels.resize(bytes.size() / channels);
    for (std::size_t i = 0; i < out.pixels.size(); i++) {
        const png_byte* pixel = bytes.data() + channels * i;
        const std::uint32_t alpha = channels == 4 ? pixel[3] : 0;
        // Bytes 12 34 56 80 (hex) become 0x80123456; without alpha, 12 34 56 become 0x00123456.
        out.pixels[i] = alpha << 24 | std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[2];
    }
    return out;
}
