// PNG output through libpng, into output files put in place when complete.
#include "pngfile.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <filesystem>
#include <new>
#include <system_error>

#include <png.h>
#include <unistd.h>

#include "image_deflate.h"

namespace velk::render {

namespace fs = std::filesystem;

namespace {

// Where libpng's output goes, and the first reason it failed.
struct Sink {
    int fd;
    int error;
};

// libpng hands over whole chunks: written straight to the file, no buffering.
void write_data(png_structp png, png_bytep data, std::size_t length)
{
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    while (length > 0) {
        const ssize_t written = ::write(sink->fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            sink->error = written < 0 ? errno : EIO;
            png_error(png, "write failed");
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
}

void flush_data(png_structp) {}

// libpng's own failures: keep quiet (the caller reports) and unwind.
[[noreturn]] void on_error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void fill_row(std::uint8_t* row, const std::uint32_t* pixels, std::int32_t width)
{
    for (std::int32_t i = 0; i < width; i++) {
        row[3 * i] = static_cast<std::uint8_t>(pixels[i] >> 16);
        row[3 * i + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
        row[3 * i + 2] = static_cast<std::uint8_t>(pixels[i]);
    }
}

// 0xAARRGGBB words as red, green, blue, alpha bytes.
void fill_row_rgba(std::uint8_t* row, const std::uint32_t* pixels, std::int32_t width)
{
    for (std::int32_t i = 0; i < width; i++) {
        for (int byte = 0; byte < 3; byte++)
            row[4 * i + byte] = static_cast<std::uint8_t>(pixels[i] >> (16 - 8 * byte));
        row[4 * i + 3] = static_cast<std::uint8_t>(pixels[i] >> 24);
    }
}

// Encodes the image into sink: its rows through libpng, or the image data
// deflated already (`pieces`, if any) as IDAT chunks. Returns 0 or an errno
// value. Holds nothing with a destructor, so libpng's longjmp leaves no object behind.
int encode(Sink& sink, const std::uint32_t* pixels, std::int32_t width, std::int32_t height, std::uint8_t* row,
           PngCompression compression, bool alpha, const std::vector<std::vector<std::uint8_t>>& pieces)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return ENOMEM;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return sink.error ? sink.error : EIO;
    }
    png_set_write_fn(png, &sink, write_data, flush_data);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Flames are scattered points on black with unrelated neighbouring colours:
    // row prediction only adds entropy, so unfiltered rows come out smaller and
    // encode faster (bench/README.md).
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, compression.level);
    png_set_compression_strategy(png, compression.strategy);
    png_write_info(png, info);
    if (!pieces.empty()) {
        for (const std::vector<std::uint8_t>& piece : pieces)
            png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), piece.data(), piece.size());
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
        png_destroy_write_struct(&png, &info);
        return 0;
    }
    for (std::int32_t y = 0; y < height; y++) {
        const std::uint32_t* source = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        (alpha ? fill_row_rgba : fill_row)(row, source, width);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return 0;
}

// Nothing stands at path, not even a link.
bool is_missing(const fs::path& path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::not_found;
}

// A link to nowhere where a directory should be: said as such, rather than
// the "File exists" that making the directory would give.
void check_not_dangling(const std::string& dir, const fs::path& path)
{
    std::error_code ec;
    if (path.empty() || !fs::is_symlink(fs::symlink_status(path, ec)) || fs::exists(path, ec))
        return;
    throw WriteError("cannot create directory " + dir + ": " + path.string() + " is a symbolic link to "
                     + fs::read_symlink(path, ec).string() + ", which does not exist");
}

}  // namespace

int write_png(int fd, const std::uint32_t* pixels, std::int32_t width, std::int32_t height, std::uint8_t* row,
              PngCompression compression, bool alpha)
{
    Sink sink{fd, 0};
    std::vector<std::vector<std::uint8_t>> pieces;
    const std::int32_t parts = std::clamp(compression.parts, 1, height);
    if (parts > 1) {
        const DeflateJob job{pixels, width, height, alpha ? 4 : 3, alpha ? fill_row_rgba : fill_row,
                             compression.level, compression.strategy, parts, std::max(compression.threads, 1)};
        try {
            if (!deflate_image(job, pieces))
                return ENOMEM;
        } catch (const std::bad_alloc&) {
            return ENOMEM;
        }
    }
    return encode(sink, pixels, width, height, row, compression, alpha, pieces);
}

PngWriter::PngWriter(std::int32_t width, bool alpha)
    : width_(width), alpha_(alpha), row_(static_cast<std::size_t>(width) * (alpha ? 4 : 3))
{
}

void PngWriter::write(const std::string& path, const std::uint32_t* pixels, std::int32_t height)
{
    OutputFile file(path);
    if (int error = write_png(file.fd(), pixels, width_, height, row_.data(), PngCompression{}, alpha_))
        file.fail(error);
    file.commit();
    written_.add(file.directory());
}

void PngWriter::sync()
{
    written_.sync();
}

std::vector<std::string> make_directory(const std::string& dir)
{
    fs::path path = fs::path(dir).lexically_normal();
    std::vector<std::string> missing;
    for (; !path.empty() && path != path.root_path() && is_missing(path); path = path.parent_path())
        missing.insert(missing.begin(), path.string());
    check_not_dangling(dir, path);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!ec && !fs::is_directory(dir, ec) && !ec)
        ec = std::make_error_code(std::errc::not_a_directory);
    if (ec)
        throw WriteError("cannot create directory " + dir + ": " + ec.message());
    return missing;
}

}  // namespace velk::render
