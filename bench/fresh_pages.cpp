// What the system's fresh memory costs, against writing the same memory again:
// ns per byte of CPU (user and system) for the first write to each page of a
// new mapping, in 2 MiB pages as the histogram and the bins ask for them (by
// one thread, then by two at once, each taking every other 64 MiB) and in
// 4 KiB pages, then for a second write over all of it. A render touches its
// histogram, bins and buffers once each, so their first touch is the cost the
// system puts on its memory. Each measurement waits 10 s first, so that the
// last one's pages have gone back to the system.
//   fresh_pages [MIB]    (default 700, about a 3840x2160 --quality render's)
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "histogram.h"

namespace {

// CPU seconds the process has used, user and system.
double cpu_seconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Writes a byte of each page of blocks part, part + parts, ... of 64 MiB.
void touch_blocks(volatile unsigned char* memory, std::size_t bytes, std::size_t part, std::size_t parts)
{
    constexpr std::size_t kBlock = std::size_t{64} << 20;
    for (std::size_t block = part * kBlock; block < bytes; block += parts * kBlock)
        for (std::size_t i = block; i < std::min(bytes, block + kBlock); i += 4096)
            memory[i] = 1;
}

void measure(std::size_t bytes, bool huge, std::size_t threads)
{
    ::sleep(10);
    void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        std::perror("mmap");
        std::exit(1);
    }
    if (huge)
        velk::advise_huge_pages(mapped, bytes);
    else
        ::madvise(mapped, bytes, MADV_NOHUGEPAGE);
    auto* memory = static_cast<volatile unsigned char*>(mapped);
    const auto wall = std::chrono::steady_clock::now();
    const double start = cpu_seconds();
    std::thread second;
    if (threads == 2)
        second = std::thread(touch_blocks, memory, bytes, 1, 2);
    touch_blocks(memory, bytes, 0, threads);
    if (second.joinable())
        second.join();
    const double touched = cpu_seconds();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    std::memset(mapped, 2, bytes);
    const double rewritten = cpu_seconds();
    std::printf("%-11s %s first write %6.2f ns a byte (%.2f s of CPU in %.2f s), again %5.3f ns a byte\n",
                huge ? "2 MiB pages" : "4 KiB pages", threads == 2 ? "two threads" : "one thread ",
                (touched - start) * 1e9 / double(bytes), touched - start, seconds,
                (rewritten - touched) * 1e9 / double(bytes));
    ::munmap(mapped, bytes);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 700;
    std::printf("%zu MiB of fresh memory, CPU time:\n", mib);
    measure(mib << 20, true, 1);
    measure(mib << 20, true, 2);
    measure(mib << 20, false, 1);
}
