// PNG output through libpng, into a temporary file that is renamed into place.
#include "pngfile.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

namespace velk::render {

namespace {

// Where libpng's output goes, and the first reason it failed.
struct Sink {
    std::FILE* file;
    int error;
};

void write_data(png_structp png, png_bytep data, std::size_t length)
{
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, sink->file) != length) {
        sink->error = errno ? errno : EIO;
        png_error(png, "write failed");
    }
}

void flush_data(png_structp png)
{
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    std::fflush(sink->file);
}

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

// Encodes the image into sink. Returns 0 or an errno value. Holds nothing
// with a destructor, so libpng's longjmp leaves no object behind.
int encode(Sink& sink, const std::uint32_t* pixels, std::int32_t width, std::int32_t height, std::uint8_t* row,
           bool alpha)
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
    // row prediction only adds entropy. Unfiltered rows come out about a third
    // smaller and encode faster.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (std::int32_t y = 0; y < height; y++) {
        const std::uint32_t* source = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        (alpha ? fill_row_rgba : fill_row)(row, source, width);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return 0;
}

// A hidden name beside path, unique to this process.
std::string temporary_name(const std::string& path)
{
    auto slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return dir + "." + base + "." + std::to_string(::getpid()) + ".tmp";
}

[[noreturn]] void fail(const std::string& path, int error)
{
    throw WriteError("cannot write " + path + ": " + std::strerror(error));
}

// Writes the whole file to fd, makes it durable and closes fd; returns 0 or
// an errno value.
int write_file(int fd, const std::uint32_t* pixels, std::int32_t width, std::int32_t height, std::uint8_t* row,
               bool alpha)
{
    Sink sink{::fdopen(fd, "wb"), 0};
    if (!sink.file) {
        int error = errno;
        ::close(fd);
        return error;
    }
    int error = encode(sink, pixels, width, height, row, alpha);
    if (!error && std::fflush(sink.file) != 0)
        error = errno;
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (std::fclose(sink.file) != 0 && !error)
        error = errno;
    return error;
}

}  // namespace

PngWriter::PngWriter(std::int32_t width, bool alpha)
    : width_(width), alpha_(alpha), row_(static_cast<std::size_t>(width) * (alpha ? 4 : 3))
{
}

void PngWriter::write(const std::string& path, const std::uint32_t* pixels, std::int32_t height)
{
    const std::string temp = temporary_name(path);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        fail(path, errno);
    int error = write_file(fd, pixels, width_, height, row_.data(), alpha_);
    if (!error && std::rename(temp.c_str(), path.c_str()) != 0)
        error = errno;
    if (error) {
        ::unlink(temp.c_str());
        fail(path, error);
    }
}

void make_directory(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!ec && !std::filesystem::is_directory(dir, ec) && !ec)
        ec = std::make_error_code(std::errc::not_a_directory);
    if (ec)
        throw WriteError("cannot create directory " + dir + ": " + ec.message());
}

}  // namespace velk::render
