// Smooth mode weighed against the memory it may take: the asked histogram, a
// smaller one, or the plain flames, as a function of the size, the limit and
// the settings; and the memory available as the system's files give it.
#include <gtest/gtest.h>

#include "available_memory.h"
#include "quality_render.h"
#include "smooth_memory.h"

namespace velk {
namespace {

render::AccumulationSettings on_threads(std::int32_t threads, std::int32_t supersample = 3)
{
    render::AccumulationSettings settings;
    settings.threads = threads;
    settings.supersample = supersample;
    return settings;
}

// The renderer's own, the saver's two images and the second thread's stack:
// 220641408 + 2 × 8294400 + 8 MiB at 1920x1080 on two threads.
TEST(SmoothMemory, AddsTheSaversImagesAndThreadStacksToTheRenderers)
{
    EXPECT_EQ(smooth_bytes(1920, 1080, on_threads(2)), 220641408u + 2 * 8294400u + 8388608u);
    EXPECT_EQ(smooth_bytes(1920, 1080, on_threads(1)),
              render::quality_memory(1920, 1080, on_threads(1)).total() + 2 * 8294400u);
}

struct WeighCase {
    std::int32_t width, height, threads, asked;
    std::uint64_t limit;
    std::int32_t chosen; // 0: the plain flames
};

std::uint64_t need(std::int32_t width, std::int32_t height, std::int32_t threads, std::int32_t supersample)
{
    return smooth_bytes(width, height, on_threads(threads, supersample));
}

TEST(SmoothMemory, FallsBackToFewerCellsAPixelThenToThePlainFlames)
{
    const WeighCase cases[] = {
        {1920, 1080, 2, 3, kNoMemoryLimit, 3},
        {1920, 1080, 2, 3, need(1920, 1080, 2, 3), 3},
        {1920, 1080, 2, 3, need(1920, 1080, 2, 3) - 1, 2},
        {1920, 1080, 2, 3, need(1920, 1080, 2, 2), 2},
        {1920, 1080, 2, 3, need(1920, 1080, 2, 2) - 1, 1},
        {1920, 1080, 2, 3, need(1920, 1080, 2, 1), 1},
        {1920, 1080, 2, 3, need(1920, 1080, 2, 1) - 1, 0},
        {1920, 1080, 2, 3, 0, 0},
        {1920, 1080, 2, 2, kNoMemoryLimit, 2},           // never more cells than asked
        {3840, 2160, 2, 3, std::uint64_t{250} << 20, 1}, // 4K on 250 MiB: one cell a pixel
        {16384, 8192, 2, 3, std::uint64_t{8} << 30, 2},  // 16384x8192 on 8 GiB
        {16384, 8192, 2, 3, std::uint64_t{1} << 30, 0},
        {640, 480, 1, 3, need(640, 480, 1, 3), 3},
        {640, 480, 1, 3, need(640, 480, 1, 3) - 1, 2},
    };
    for (const WeighCase& c : cases)
        EXPECT_EQ(affordable_supersample(c.width, c.height, on_threads(c.threads, c.asked), c.limit), c.chosen)
            << c.width << "x" << c.height << " on " << c.threads << " asking " << c.asked << " within " << c.limit;
}

TEST(AvailableMemory, ReadsTheKilobyteLinesOfTheSystemsFiles)
{
    const std::string meminfo = "MemTotal:        4018548 kB\nMemFree:          120000 kB\n"
                                "MemAvailable:    2000000 kB\nBuffers:           10 kB\n";
    EXPECT_EQ(available_memory::mem_available(meminfo), std::uint64_t{2000000} * 1024);
    EXPECT_EQ(available_memory::mem_available("MemAvailable: 7 kB\n"), 7u * 1024);
    EXPECT_EQ(available_memory::mem_available("MemTotal: 5 kB\n"), std::nullopt);
    EXPECT_EQ(available_memory::mem_available("XMemAvailable: 5 kB\n"), std::nullopt);
    EXPECT_EQ(available_memory::mem_available("MemAvailable: lots\n"), std::nullopt);
    EXPECT_EQ(available_memory::mem_available(""), std::nullopt);
    const std::string status = "Name:\tvelkflame\nVmPeak:\t  300000 kB\nVmSize:\t  250000 kB\n";
    EXPECT_EQ(available_memory::vm_size(status), std::uint64_t{250000} * 1024);
    EXPECT_GT(available_memory::bytes(), 0u);
}

}  // namespace
}  // namespace velk
