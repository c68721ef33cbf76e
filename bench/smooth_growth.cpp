// The smooth saver's growth, as its cycle runs it but without a window: a
// batch of chunks (a chunk a thread) until 50 ms are up, then the develop and
// a copy of the pixels into a back buffer. Prints, for 1920x1080 and
// 3840x2160: the time from the image's start to its first shape, updates per
// second while it grows, the CPU share of sampling and adding, developing
// (exposure, tone map, filter) and copying, and the peak RSS.
//   smooth_growth [seed image [updates [1080]]]   (1080: that size alone)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <sys/resource.h>

#include "quality_render.h"
#include "sequence.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kStep{50};

double cpu_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One image grown for `updates` updates at most, on renderer; `which` says
// whether its memory is fresh (the saver's first image) or used (every later one).
void grow(velk::render::QualityRenderer& renderer, std::int32_t width, std::int32_t height, std::uint32_t seed,
          std::uint32_t image, int updates, const char* which)
{
    velk::render::QualityOptions quality;
    quality.samples = velk::render::kDefaultQuality;
    std::vector<std::uint32_t> back_buffer(std::size_t(width) * std::size_t(height));
    const auto threads = std::uint64_t(velk::render::quality_threads(quality));
    double cpu[3] = {0, 0, 0}; // sampling and adds, develop, copy
    double first_shape = 0;
    const Clock::time_point start = Clock::now();
    renderer.start(velk::snapshot_flame(), seed, image);
    int done = 0;
    for (; done < updates && !renderer.complete(); done++) {
        const Clock::time_point deadline = Clock::now() + (done == 0 ? std::chrono::milliseconds(0) : kStep);
        double before = cpu_seconds();
        do
            renderer.add(threads);
        while (!renderer.complete() && Clock::now() < deadline);
        double after = cpu_seconds();
        cpu[0] += after - before;
        const std::vector<std::uint32_t>& pixels = renderer.develop();
        before = cpu_seconds();
        cpu[1] += before - after;
        std::copy(pixels.begin(), pixels.end(), back_buffer.begin());
        cpu[2] += cpu_seconds() - before;
        if (done == 0)
            first_shape = since(start);
    }
    const double wall = since(start);
    const double total = cpu[0] + cpu[1] + cpu[2];
    std::printf("%dx%d, %s memory, --density %d, %d threads: first shape after %.3f s; %d updates in %.2f s = %.1f a second "
                "(%llu of %llu chunks); CPU %.1f %% sampling and adds, %.1f %% develop, %.1f %% copy; "
                "%.0f ms of CPU a develop\n",
                width, height, which, quality.samples, int(threads), first_shape, done, wall, done / wall,
                (unsigned long long)renderer.chunks_added(), (unsigned long long)renderer.chunks(),
                100 * cpu[0] / total, 100 * cpu[1] / total, 100 * cpu[2] / total, 1000 * cpu[1] / done);
}

void grow_twice(std::int32_t width, std::int32_t height, std::uint32_t seed, std::uint32_t image, int updates)
{
    velk::render::FlameSequence sequence(width, height, seed);
    for (std::uint32_t i = 0; i <= image; i++)
        sequence.next();
    velk::render::QualityOptions quality;
    quality.samples = velk::render::kDefaultQuality;
    velk::render::QualityRenderer renderer(width, height, quality);
    grow(renderer, width, height, seed, image, updates, "fresh");
    grow(renderer, width, height, seed, image, updates, "used");
}

}  // namespace

int main(int argc, char** argv)
{
    const auto seed = static_cast<std::uint32_t>(argc > 2 ? std::atol(argv[1]) : 13);
    const auto image = static_cast<std::uint32_t>(argc > 2 ? std::atol(argv[2]) : 2);
    const int updates = argc > 3 ? std::atoi(argv[3]) : 30;
    grow_twice(1920, 1080, seed, image, updates);
    if (argc <= 4)
        grow_twice(3840, 2160, seed, image, updates);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS %.0f MiB\n", double(usage.ru_maxrss) / 1024);
}
