// PNG output: 8-bit RGB or RGBA, never left half-written under its final name.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace velk::render {

// An output that could not be written; the message names the path and the
// system's reason.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes images of one width, reusing one row buffer for all of them.
class PngWriter {
public:
    // alpha: the pixels are 0xAARRGGBB and the files RGBA.
    explicit PngWriter(std::int32_t width, bool alpha = false);

    // Writes width × height pixels (row-major, 0x00RRGGBB) to path: into a
    // temporary file in the same directory, renamed to path once complete.
    // Throws WriteError, leaving no file behind.
    void write(const std::string& path, const std::uint32_t* pixels, std::int32_t height);

private:
    std::int32_t width_;
    bool alpha_;
    std::vector<std::uint8_t> row_;
};

// Creates dir and its missing parents. Throws WriteError.
void make_directory(const std::string& dir);

}  // namespace velk::render
