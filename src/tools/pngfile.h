// PNG output: 8-bit RGB or RGBA, never left half-written under its final name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

#include "outfile.h"

namespace velk::render {

// How zlib packs the image data (rows are always unfiltered): by default level
// 6 with the default strategy, the best size for its time on flames
// (bench/README.md, png_bench).
struct PngCompression {
    int level = Z_DEFAULT_COMPRESSION;
    int strategy = Z_DEFAULT_STRATEGY;
    // Above 1: the rows deflated as this many runs at once (the file's bytes
    // depend on it), on up to `threads` threads. 1: libpng's one stream.
    std::int32_t parts = 1;
    std::int32_t threads = 1;
};

// Encodes width × height pixels (row-major, 0x00RRGGBB, or 0xAARRGGBB with
// alpha) as a PNG file into fd, using row (width × 3 or 4 bytes) as scratch.
// Returns 0 or an errno value.
int write_png(int fd, const std::uint32_t* pixels, std::int32_t width, std::int32_t height, std::uint8_t* row,
              PngCompression compression = PngCompression{}, bool alpha = false);

// Writes images of one width, reusing one row buffer for all of them.
class PngWriter {
public:
    // alpha: the pixels are 0xAARRGGBB and the files RGBA.
    explicit PngWriter(std::int32_t width, bool alpha = false);

    // Writes width × height pixels (row-major, 0x00RRGGBB) to path, or to the
    // target of the link at path; it appears there only once complete.
    // Throws WriteError, leaving no file behind.
    void write(const std::string& path, const std::uint32_t* pixels, std::int32_t height);

    // Makes the files written so far durable. Throws WriteError.
    void sync();

private:
    std::int32_t width_;
    bool alpha_;
    std::vector<std::uint8_t> row_;
    SyncList written_;
};

// Creates dir and its missing parents; returns those it made, outermost
// first. Throws WriteError.
std::vector<std::string> make_directory(const std::string& dir);

}  // namespace velk::render
