// A PNG file's image data (each row a filter byte, 0 for none, then its
// pixels' bytes) as one zlib stream, deflated as runs of rows at once, so
// that a large image's compression need not hold the other cores idle.
#pragma once

#include <cstdint>
#include <vector>

namespace velk::render {

// Writes the bytes of `width` pixels (RGB or RGBA) to row.
using RowBytes = void (*)(std::uint8_t* row, const std::uint32_t* pixels, std::int32_t width);

struct DeflateJob {
    const std::uint32_t* pixels; // row-major
    std::int32_t width;
    std::int32_t height;
    int channels;                // bytes a pixel: 3 or 4
    RowBytes fill;
    int level;                   // zlib's
    int strategy;
    std::int32_t parts;          // runs of rows, 1 to height (a run of no rows would not end its piece)
    std::int32_t threads;        // at most this many runs at once
};

// The zlib stream of the image data in pieces to be written one after
// another: the runs of rows of about equal height, each primed with the
// 32 KiB of data before it (so the whole compresses almost as one stream)
// and ending on a byte boundary (so the runs join). Its bytes depend on the
// parts, not on the threads. Returns false if zlib had no memory.
bool deflate_image(const DeflateJob& job, std::vector<std::vector<std::uint8_t>>& pieces);

}  // namespace velk::render
