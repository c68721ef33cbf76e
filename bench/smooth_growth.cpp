// The smooth saver's growth, as its cycle runs it but without a window:
// batches of chunks (a chunk a thread) while one more is expected to end
// within 50 ms, then the preview (the filtered image once complete) and a
// copy of the pixels into a back buffer. Prints, for 1920x1080 and
// 3840x2160: the time from the image's start to its first shape, updates per
// second while it grows, the CPU share of sampling and adding, developing and
// copying, the CPU an update takes, how steadily the image's brightness
// moves, and the peak RSS.
//   smooth_growth [seed image [updates [1080]]]   (1080: that size alone)
#include <algorithm>
#include <chrono>
#include <cmath>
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

// The mean value (brightest channel) of the lit pixels, above 8 of 255:
// how bright the image looks, which should move steadily as it grows.
double mean_lit(const std::vector<std::uint32_t>& pixels)
{
    double sum = 0;
    std::size_t lit = 0;
    for (const std::uint32_t pixel : pixels) {
        const std::uint32_t value = std::max({pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF});
        if (value > 8) {
            sum += value;
            lit++;
        }
    }
    return lit ? sum / double(lit) : 0;
}

// The largest relative change from one value to the next.
double largest_step(const std::vector<double>& values)
{
    double largest = 0;
    for (std::size_t i = 1; i < values.size(); i++)
        if (values[i - 1] > 0)
            largest = std::max(largest, std::abs(values[i] / values[i - 1] - 1));
    return largest;
}

// One image grown for `updates` updates at most, on renderer; `which` says
// whether its memory is fresh (the saver's first image, had it not touched
// it during the passes), used (every later one) or touched beforehand (the
// saver's first image).
void grow(velk::render::QualityRenderer& renderer, std::int32_t width, std::int32_t height, std::uint32_t seed,
          std::uint32_t image, int updates, const char* which)
{
    velk::render::AccumulationSettings quality;
    quality.samples_per_pixel = velk::render::kDefaultSamplesPerPixel;
    std::vector<std::uint32_t> back_buffer(std::size_t(width) * std::size_t(height));
    const auto threads = std::uint64_t(velk::render::resolve_threads(quality.threads));
    double cpu[3] = {0, 0, 0}; // sampling and adds, develop, copy
    std::vector<double> brightness; // each update's mean_lit()
    double first_shape = 0;
    double first_cpu[2] = {0, 0}; // the first step's sampling and adds, and its develop
    const Clock::time_point start = Clock::now();
    renderer.start(velk::snapshot_flame(), seed, image);
    int done = 0;
    for (; done < updates && !renderer.complete(); done++) {
        Clock::time_point batch_start = Clock::now();
        const Clock::time_point deadline = batch_start + (done == 0 ? std::chrono::milliseconds(0) : kStep);
        Clock::duration batch{};
        double before = cpu_seconds();
        do {
            renderer.add(threads);
            batch = Clock::now() - batch_start;
            batch_start += batch;
        } while (!renderer.complete() && batch_start + batch <= deadline);
        double after = cpu_seconds();
        cpu[0] += after - before;
        const std::vector<std::uint32_t>& pixels = renderer.complete() ? renderer.develop() : renderer.preview();
        before = cpu_seconds();
        cpu[1] += before - after;
        std::copy(pixels.begin(), pixels.end(), back_buffer.begin());
        cpu[2] += cpu_seconds() - before;
        brightness.push_back(mean_lit(back_buffer));
        if (done == 0) {
            first_shape = since(start);
            first_cpu[0] = cpu[0];
            first_cpu[1] = cpu[1];
        }
    }
    const double wall = since(start);
    const double total = cpu[0] + cpu[1] + cpu[2];
    std::printf("%dx%d, %s memory, --density %d, %d threads: first shape after %.3f s (CPU %.3f s adds, %.3f s develop); %d updates in %.2f s = %.1f a second "
                "(%llu of %llu chunks); CPU %.1f %% sampling and adds, %.1f %% develop, %.1f %% copy; "
                "%.0f ms of CPU a develop, %.0f ms an update (%.1f a second on %d idle cores); mean lit pixel %.0f to %.0f, steps of %.1f %% at most\n",
                width, height, which, quality.samples_per_pixel, int(threads), first_shape, first_cpu[0], first_cpu[1], done, wall, done / wall,
                (unsigned long long)renderer.chunks_added(), (unsigned long long)renderer.chunks(),
                100 * cpu[0] / total, 100 * cpu[1] / total, 100 * cpu[2] / total, 1000 * cpu[1] / done, 1000 * total / done, double(threads) * done / total, int(threads),
                brightness.front(), brightness.back(), 100 * largest_step(brightness));
}

void grow_twice(std::int32_t width, std::int32_t height, std::uint32_t seed, std::uint32_t image, int updates)
{
    velk::FlameSequence sequence(width, height, seed);
    const Clock::time_point passes = Clock::now();
    sequence.next();
    std::printf("%dx%d: the plain passes of image 0 take %.3f s\n", width, height, since(passes));
    for (std::uint32_t i = 1; i <= image; i++)
        sequence.next();
    velk::render::AccumulationSettings quality;
    quality.samples_per_pixel = velk::render::kDefaultSamplesPerPixel;
    {
        velk::render::QualityRenderer renderer(width, height, quality);
        grow(renderer, width, height, seed, image, updates, "fresh");
        grow(renderer, width, height, seed, image, updates, "used");
    }
    velk::render::QualityRenderer touched(width, height, quality);
    const double before = cpu_seconds();
    touched.touch_rows(0, touched.histogram().rows());
    std::printf("%dx%d: touching the histogram beforehand takes %.3f s of CPU\n", width, height, cpu_seconds() - before);
    grow(touched, width, height, seed, image, updates, "touched");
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
