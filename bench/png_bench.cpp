// velkflame-render's PNG compression on real flames at 1920 × 1080: for each
// zlib strategy and level, milliseconds and bytes per image, beside the time
// the images took to render. Times are this thread's CPU time, so that other
// programs on the machine disturb them less. Usage: png_bench [images] [seed]
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "pngfile.h"
#include "sequence.h"
#include "thread_cpu.h"

namespace {

using namespace velk::render;
using velk::FlameSequence;

constexpr std::int32_t kWidth = 1920;
constexpr std::int32_t kHeight = 1080;

struct Strategy {
    const char* name;
    int value;
};
constexpr Strategy kStrategies[] = {
    {"default", Z_DEFAULT_STRATEGY}, {"filtered", Z_FILTERED}, {"rle", Z_RLE}, {"huffman", Z_HUFFMAN_ONLY}};

// Writes every image into one scratch file; returns the seconds and total bytes.
std::pair<double, long> encode_all(const std::vector<std::vector<std::uint32_t>>& images, PngCompression compression)
{
    char name[] = "/tmp/png_bench-XXXXXX";
    const int fd = ::mkstemp(name);
    ::unlink(name);
    std::vector<std::uint8_t> row(kWidth * 3);
    double seconds = 0;
    long bytes = 0;
    for (const auto& pixels : images) {
        if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
            std::abort();
        const double start = thread_cpu_seconds();
        if (write_png(fd, pixels.data(), kWidth, kHeight, row.data(), compression) != 0)
            std::abort();
        seconds += thread_cpu_seconds() - start;
        struct stat st {};
        ::fstat(fd, &st);
        bytes += st.st_size;
    }
    ::close(fd);
    return {seconds, bytes};
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 12;
    const auto seed = static_cast<std::uint32_t>(argc > 2 ? std::atol(argv[2]) : 7);
    FlameSequence sequence(kWidth, kHeight, seed);
    std::vector<std::vector<std::uint32_t>> images;
    const double start = thread_cpu_seconds();
    for (int i = 0; i < count; i++)
        images.push_back(sequence.next().pixels());
    std::printf("render: %.1f ms per image (%d images of seed %u)\n", 1000 * (thread_cpu_seconds() - start) / count, count,
                seed);

    const auto [base_seconds, base_bytes] = encode_all(images, PngCompression{});
    std::printf("%-9s %5s %10s %12s %10s\n", "strategy", "level", "ms/image", "bytes/image", "vs level 6");
    for (const Strategy& strategy : kStrategies) {
        for (int level = 1; level <= 9; level++) {
            const auto [seconds, bytes] = encode_all(images, PngCompression{level, strategy.value});
            std::printf("%-9s %5d %10.1f %12ld %9.3fx\n", strategy.name, level, 1000 * seconds / count, bytes / count,
                        static_cast<double>(bytes) / static_cast<double>(base_bytes));
        }
    }
    std::printf("today (default, level 6): %.1f ms, %ld bytes per image\n", 1000 * base_seconds / count,
                base_bytes / count);
}
