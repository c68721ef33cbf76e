// What a quality render needs, against figures worked by hand: its histogram
// (8 bytes a cell, and a pointer for each block of 64 cells), the bins of
// waiting hits (a bin of 2^15 four-byte hits per tile of 2^17 cells and
// thread), each thread's hit buffer, toned row and filter band, and its
// image; no more threads than chunks, hit buffers no larger than the work.
#include <gtest/gtest.h>

#include "quality_render.h"

namespace {

using namespace velk;
using namespace velk::render;

struct MemoryCase {
    std::int32_t width, height, samples_per_pixel, threads_asked;
    std::int32_t threads; // the threads the render uses
    std::uint64_t histogram, bins, thread_buffers, image;
};

// With --supersample 3 a filter band is 31 × 3 + 9 rows of cells (the band's
// 32 output rows and the kernel's 9 taps), each of the width's pixels in 4
// floats; a toned row is 3 × width × 4 floats.
constexpr MemoryCase kCases[] = {
    // 8x6, 1 sample a pixel: 48 samples, one chunk, one thread whatever is asked.
    // 432 cells: 432 × 8 + 7 × 8; one tile, its bin as large as the 48 samples;
    // 48 records of 8 bytes + 8 × 3 × 16 + 102 × 8 × 16; 48 pixels of 4 bytes.
    {8, 6, 1, 255, 1, 3512, 192, 384 + 384 + 13056, 192},
    {8, 6, 1, 256, 1, 3512, 192, 384 + 384 + 13056, 192},
    // 64x48 at 700: 2150400 samples, three chunks, three threads of eight.
    // 27648 cells: 27648 × 8 + 432 × 8; one tile, a full bin each.
    {64, 48, 700, 8, 3, 224640, 3 * 32768 * 4, 3 * (8388608 + 3072 + 104448), 12288},
    // 1920x1080 at 100 on two threads: 18662400 cells, 291600 blocks, 143 tiles.
    {1920, 1080, 100, 2, 2, 149299200 + 2332800, 2 * 143 * 32768 * 4, 2 * (8388608 + 92160 + 3133440), 8294400},
};

TEST(QualityMemory, CountsTheRenderersOwnBuffersByPart)
{
    for (const MemoryCase& c : kCases) {
        AccumulationSettings settings;
        settings.samples_per_pixel = c.samples_per_pixel;
        settings.threads = c.threads_asked;
        const QualityMemory memory = quality_memory(c.width, c.height, settings);
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + " asking "
                                 + std::to_string(c.threads_asked);
        EXPECT_EQ(memory.threads, c.threads) << name;
        EXPECT_EQ(memory.histogram, c.histogram) << name;
        EXPECT_EQ(memory.bins, c.bins) << name;
        EXPECT_EQ(memory.thread_buffers, c.thread_buffers) << name;
        EXPECT_EQ(memory.image, c.image) << name;
        EXPECT_EQ(memory.total(), c.histogram + c.bins + c.thread_buffers + c.image) << name;
    }
    // the sum worked once in full: 220641408 bytes, 211 MiB rounded up
    AccumulationSettings two;
    two.threads = 2;
    EXPECT_EQ(quality_memory(1920, 1080, two).total(), 220641408u);
}

}  // namespace
