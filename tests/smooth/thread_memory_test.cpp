// What the threads of a quality render cost: no more threads than chunks, and
// hit buffers no larger than the work, filter bands of a few rows.
#include <gtest/gtest.h>

#include "quality_render.h"

namespace {

using namespace velk;
using namespace velk::render;

TEST(QualityMemory, ThreadsAndTheirBuffersFollowTheWork)
{
    struct Case {
        std::int32_t width, height, samples, threads_asked;
        std::int32_t threads;      // the threads the render uses
        std::uint64_t hit_records; // each thread's buffer, in records
    };
    const Case cases[] = {
        {8, 6, 1, 255, 1, 48},                      // one chunk's worth of work: one thread, 48 samples
        {8, 6, 1, 256, 1, 48},
        {64, 48, 700, 8, 3, kChunkSamples},         // three chunks: three threads
        {1920, 1080, 100, 2, 2, kChunkSamples},
    };
    for (const Case& c : cases) {
        QualityOptions quality;
        quality.samples = c.samples;
        const QualityMemory memory = quality_memory(c.width, c.height, quality, c.threads_asked);
        const std::uint64_t row = std::uint64_t(c.width) * 3 * kChannels * sizeof(float);
        // a band's rows filtered across, each a third of a toned row
        const std::uint64_t band_rows = (kBandRows - 1) * 3 + gaussian_kernel(3, kFilterSigma).weights.size();
        EXPECT_EQ(memory.threads, c.threads) << c.width << "x" << c.height << " asking " << c.threads_asked;
        EXPECT_EQ(memory.thread_buffers,
                  std::uint64_t(c.threads) * (c.hit_records * sizeof(HitRecord) + row + band_rows * row / 3));
        EXPECT_EQ(memory.total(), quality_memory_bytes(c.width, c.height, quality, c.threads_asked));
    }
}

}  // namespace
