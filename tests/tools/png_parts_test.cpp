// PNG files whose image data is deflated as runs of rows on several threads:
// one valid zlib stream (read back by zlib itself, which checks the Adler-32)
// holding every row, and the same bytes whatever the threads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include "pngfile.h"
#include "pngread.h"
#include "run.h"

namespace velk::render {
namespace {

constexpr std::int32_t kWidth = 200; // 601 bytes a row: a run of 60 rows is more than the 32 KiB window
constexpr std::int32_t kHeight = 120;

// Rows that repeat in threes with a drifting pattern: deflate finds matches a
// row or more back, across the runs' edges too.
std::vector<std::uint32_t> patterned_pixels()
{
    std::vector<std::uint32_t> pixels(kWidth * kHeight);
    for (std::int32_t y = 0; y < kHeight; y++)
        for (std::int32_t x = 0; x < kWidth; x++) {
            const std::uint32_t colour = std::uint32_t(x) * 2654435761u >> 8 ^ std::uint32_t(y / 3) * 0x010203u;
            const std::uint32_t alpha = x % 7 == 0 ? 0x80000000u : 0xFF000000u;
            pixels[std::size_t(y * kWidth + x)] = (colour & 0xFFFFFF) | alpha;
        }
    return pixels;
}

// The data of the file's IDAT chunks, whose CRCs it checks.
std::string idat_data(const std::string& file)
{
    std::string data;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(file.data() + at);
        const std::size_t length =
            std::size_t(bytes[0]) << 24 | std::size_t(bytes[1]) << 16 | std::size_t(bytes[2]) << 8 | bytes[3];
        const uLong crc = crc32(0, bytes + 4, static_cast<uInt>(length + 4));
        const unsigned char* stored = bytes + 8 + length;
        EXPECT_EQ(crc, uLong(stored[0]) << 24 | uLong(stored[1]) << 16 | uLong(stored[2]) << 8 | stored[3]);
        if (std::memcmp(bytes + 4, "IDAT", 4) == 0)
            data.append(file, at + 8, length);
        at += 12 + length;
    }
    return data;
}

// The image data as zlib reads it back, or "" if the stream is broken.
std::string inflated(const std::string& stream, std::size_t size)
{
    std::string data(size, '\0');
    uLongf length = size;
    const int status = uncompress(reinterpret_cast<Bytef*>(data.data()), &length,
                                  reinterpret_cast<const Bytef*>(stream.data()), stream.size());
    return status == Z_OK && length == size ? data : "";
}

// The image data a PNG of these pixels holds: each row a 0 byte, then R, G, B (and A).
std::string expected_data(const std::vector<std::uint32_t>& pixels, bool alpha)
{
    std::string data;
    for (std::int32_t y = 0; y < kHeight; y++) {
        data.push_back('\0');
        for (std::int32_t x = 0; x < kWidth; x++) {
            const std::uint32_t pixel = pixels[std::size_t(y * kWidth + x)];
            for (int shift : {16, 8, 0})
                data.push_back(static_cast<char>(pixel >> shift));
            if (alpha)
                data.push_back(static_cast<char>(pixel >> 24));
        }
    }
    return data;
}

std::string written(const std::string& path, const std::vector<std::uint32_t>& pixels, PngCompression compression,
                    bool alpha)
{
    std::vector<std::uint8_t> row(kWidth * 4);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(write_png(fd, pixels.data(), kWidth, kHeight, row.data(), compression, alpha), 0);
    ::close(fd);
    return read_file(path);
}

TEST(PngParts, RunsOfRowsMakeOneStreamOfEveryRowWhateverTheThreads)
{
    struct PartsCase {
        std::int32_t parts;
        bool alpha;
        int level;
    };
    const PartsCase cases[] = {
        {1, false, Z_DEFAULT_COMPRESSION}, // libpng's own stream
        {2, false, Z_DEFAULT_COMPRESSION}, // a run of 60 rows: the window primed from its last 32 KiB
        {3, true, Z_DEFAULT_COMPRESSION},
        {7, false, 1},                     // runs of 17 or 18 rows, the next primed with all of them
        {500, false, Z_DEFAULT_COMPRESSION}, // more than the rows: a run a row
    };
    const std::vector<std::uint32_t> pixels = patterned_pixels();
    TempDir dir;
    for (const PartsCase& c : cases) {
        std::string files[2];
        for (std::int32_t threads : {1, 3}) {
            PngCompression compression;
            compression.level = c.level;
            compression.parts = c.parts;
            compression.threads = threads;
            files[threads / 3] = written(dir.path() + "/image.png", pixels, compression, c.alpha);
        }
        EXPECT_EQ(files[0], files[1]) << c.parts << " parts";
        const std::string expected = expected_data(pixels, c.alpha);
        EXPECT_EQ(inflated(idat_data(files[0]), expected.size()), expected) << c.parts << " parts";
        if (!c.alpha) {
            std::string error;
            const DecodedPng decoded = read_png(dir.path() + "/image.png", error);
            EXPECT_EQ(error, "") << c.parts << " parts";
            ASSERT_EQ(decoded.pixels.size(), pixels.size());
            for (std::size_t i = 0; i < pixels.size(); i++)
                ASSERT_EQ(decoded.pixels[i], pixels[i] & 0xFFFFFF) << c.parts << " parts, pixel " << i;
        }
    }
}

}  // namespace
}  // namespace velk::render
