// The smooth saver's first shape: the time from its cycle's first call to the
// first copy with a lit pixel in it, on a screen with no window system (the
// process's and the window's start are not in it; bench/shell_start measures
// those). Each run is a fresh process, as the saver's first image is; prints
// the median, least and most over the runs of each seed, the CPU the process
// took until then (steadier than the time on a busy machine), and the time to
// the fifth update.
//   smooth_first_shape [WIDTHxHEIGHT [runs [seed...]]]   (1920x1080, 7 runs, seeds 13 7 38)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "smooth_cycle.h"
#include "velkflamess.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kUpdates = 5;

double cpu_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A screen of xres × yres that notes when each copy ends and whether it
// showed anything; every other request does nothing.
class Screen final : public velk::Platform {
public:
    Screen(std::int32_t width, std::int32_t height, Clock::time_point start)
        : pixels_(std::size_t(width) * std::size_t(height)), start_(start)
    {
    }
    std::uint32_t* obtain() override { return pixels_.data(); }
    void copy() override
    {
        const bool lit = std::any_of(pixels_.begin(), pixels_.end(), [](std::uint32_t p) { return p != 0; });
        if (!lit && copies.empty())
            return;
        copies.push_back(std::chrono::duration<double>(Clock::now() - start_).count());
        if (copies.size() == 1)
            first_cpu = cpu_seconds();
    }
    void release() override {}
    bool register_class() override { return true; }
    void screen_size(std::int32_t&, std::int32_t&) override {}
    bool create_window(std::int32_t, std::int32_t) override { return true; }
    int bits_per_pixel() override { return 32; }
    void show_window() override {}
    void drop_input() override {}
    velk::Rect client_rect() override { return velk::ClientRes; }
    void create_back_buffer() override {}
    void free_back_buffer() override {}
    void show_cursor(bool) override {}
    void invalidate() override {}
    void paint() override {}
    void post_message(velk::Msg) override {}
    void post_quit(std::uint32_t) override {}
    std::int32_t default_proc(const velk::Message&) override { return 0; }
    bool peek_message(velk::Message&) override { return false; }
    void dispatch(const velk::Message&) override {}
    std::uint32_t calendar_seconds() override { return 0; }
    void set_cursor_pos(std::int32_t, std::int32_t) override {}
    void clear(const velk::Rect&) override { std::fill(pixels_.begin(), pixels_.end(), 0u); }
    void sleep(std::uint32_t) override {}
    void message_box(const char*, const char*) override {}

    std::vector<double> copies; // seconds from the start to the end of each copy, from the first lit one
    double first_cpu = 0;       // the process's CPU seconds at the end of the first

private:
    std::vector<std::uint32_t> pixels_;
    Clock::time_point start_;
};

// In a child: the cycle's steps until the fifth update; writes the first
// shape's time and CPU and the fifth update's time to fd.
void run_once(std::int32_t width, std::int32_t height, std::uint32_t seed, int fd)
{
    velk::initialize(); // as the window's creation does
    velk::xres = width;
    velk::yres = height;
    velk::ClientRes = velk::Rect{0, 0, width, height};
    velk::cycle_settings.fixed_seed = true;
    velk::cycle_settings.seed = seed;
    const double cpu_start = cpu_seconds();
    const Clock::time_point start = Clock::now();
    Screen screen(width, height, start);
    velk::g_hWnd = &screen;
    velk::SmoothCycle cycle(100);
    while (screen.copies.size() < kUpdates)
        cycle(screen);
    const double times[3] = {screen.copies.front(), screen.first_cpu - cpu_start, screen.copies.back()};
    if (::write(fd, times, sizeof times) != sizeof times)
        std::_Exit(1);
}

// One run in a fresh process; false if it failed.
bool measure(std::int32_t width, std::int32_t height, std::uint32_t seed, double (&times)[3])
{
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_fds[0]);
        run_once(width, height, seed, pipe_fds[1]);
        std::_Exit(0);
    }
    ::close(pipe_fds[1]);
    const bool read = ::read(pipe_fds[0], times, sizeof times) == sizeof times;
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    int width = 1920, height = 1080;
    if (argc > 1 && std::sscanf(argv[1], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "usage: smooth_first_shape [WIDTHxHEIGHT [runs [seed...]]]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    std::vector<std::uint32_t> seeds;
    for (int i = 3; i < argc; i++)
        seeds.push_back(static_cast<std::uint32_t>(std::atol(argv[i])));
    if (seeds.empty())
        seeds = {13, 7, 38};
    for (const std::uint32_t seed : seeds) {
        std::vector<double> first, cpu, fifth;
        for (int run = 0; run < runs; run++) {
            double times[3];
            if (!measure(width, height, seed, times)) {
                std::fprintf(stderr, "smooth_first_shape: a run of seed %u failed\n", seed);
                return 1;
            }
            first.push_back(times[0]);
            cpu.push_back(times[1]);
            fifth.push_back(times[2]);
        }
        std::printf("%dx%d, seed %u, %d runs: first shape after %.3f s (%.3f to %.3f) and %.3f s of CPU, "
                    "fifth update after %.3f s\n",
                    width, height, seed, runs, median(first), *std::min_element(first.begin(), first.end()),
                    *std::max_element(first.begin(), first.end()), median(cpu), median(fifth));
    }
    return 0;
}
