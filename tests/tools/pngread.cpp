// PNG decoding with libpng, for 8-bit RGB files.
#include "pngread.h"

#include <csetjmp>
#include <cstdio>

#include <png.h>

namespace {

[[noreturn]] void on_error(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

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
    if (out.bit_depth != 8 || out.color_type != PNG_COLOR_TYPE_RGB)
        png_error(png, "not 8-bit RGB");
    bytes.resize(std::size_t{out.width} * out.height * 3);
    for (png_uint_32 y = 0; y < out.height; y++)
        png_read_row(png, bytes.data() + std::size_t{y} * out.width * 3, nullptr);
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
    out.pixels.resize(bytes.size() / 3);
    for (std::size_t i = 0; i < out.pixels.size(); i++)
        out.pixels[i] = std::uint32_t{bytes[3 * i]} << 16 | std::uint32_t{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
    return out;
}
