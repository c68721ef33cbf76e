// velkflame-render's two threads on real flames at 1920 × 1080: each image's
// render and PNG times (this thread's CPU time, so other programs disturb them
// less), then the wall time of the whole run those times give when the writing
// thread may hold 0 (one thread), 1, 2 or 3 images, on two free cores.
// Usage: pipeline_bench [images] [seed]
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "pngfile.h"
#include "sequence.h"
#include "thread_cpu.h"

namespace {

using namespace velk::render;
using velk::FlameSequence;

constexpr std::int32_t kWidth = 1920;
constexpr std::int32_t kHeight = 1080;

struct ImageTimes {
    double render;
    double png;
};

std::vector<ImageTimes> measure(int images, std::uint32_t seed)
{
    FlameSequence sequence(kWidth, kHeight, seed);
    std::vector<std::uint8_t> row(kWidth * 3);
    const int fd = ::open("/dev/null", O_WRONLY);
    std::vector<ImageTimes> times;
    for (int i = 0; i < images; i++) {
        const double start = 1e3 * thread_cpu_seconds();
        const velk::MemoryWindow& image = sequence.next();
        const double rendered = 1e3 * thread_cpu_seconds();
        if (write_png(fd, image.pixels().data(), kWidth, kHeight, row.data()) != 0)
            std::abort();
        times.push_back({rendered - start, 1e3 * thread_cpu_seconds() - rendered});
    }
    ::close(fd);
    return times;
}

// When the last image is written: image i renders into a window of its own
// once image i − in_flight − 1 is written, and the writer takes images in order.
double pipeline_ms(const std::vector<ImageTimes>& times, int in_flight)
{
    const int windows = in_flight + 1;
    std::vector<double> written(times.size());
    double clock = 0;
    for (std::size_t i = 0; i < times.size(); i++) {
        const double writer_free = i == 0 ? 0 : written[i - 1];
        if (in_flight == 0) {
            written[i] = writer_free + times[i].render + times[i].png;
            continue;
        }
        if (i >= static_cast<std::size_t>(windows) && written[i - windows] > clock)
            clock = written[i - windows];
        clock += times[i].render;
        written[i] = (clock > writer_free ? clock : writer_free) + times[i].png;
    }
    return written.back();
}

}  // namespace

int main(int argc, char** argv)
{
    const int images = argc > 1 ? std::atoi(argv[1]) : 50;
    const std::uint32_t seed = argc > 2 ? static_cast<std::uint32_t>(std::atoi(argv[2])) : 7;
    const std::vector<ImageTimes> times = measure(images, seed);
    double render = 0, png = 0;
    for (const ImageTimes& image : times) {
        render += image.render;
        png += image.png;
    }
    std::printf("seed %u, %d images: render %.0f ms, PNG %.0f ms of CPU in all\n", seed, images, render, png);
    const double serial = pipeline_ms(times, 0);
    for (int in_flight = 0; in_flight <= 3; in_flight++) {
        const double wall = pipeline_ms(times, in_flight);
        std::printf("%d in flight: %.0f ms, %.2fx one thread\n", in_flight, wall, serial / wall);
    }
}
