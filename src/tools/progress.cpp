// Progress reporting.
#include "progress.h"

#include <cmath>

namespace velk::render {

namespace {

// A terminal needs no more than a few refreshes a second.
constexpr double kRefreshSeconds = 0.2;

std::string printf_string(const char* format, double a, double b = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

std::string format_duration(double seconds)
{
    if (seconds < 60)
        return printf_string("%.3g s", seconds);
    double whole = std::floor(seconds);
    if (whole < 3600)
        return printf_string("%.0f min %02.0f s", std::floor(whole / 60), std::fmod(whole, 60));
    return printf_string("%.0f h %02.0f min", std::floor(whole / 3600), std::floor(std::fmod(whole, 3600) / 60));
}

std::string progress_line(int done, int total, double elapsed_seconds)
{
    std::string line = "image " + std::to_string(done) + " of " + std::to_string(total) + ", "
                       + format_duration(elapsed_seconds) + " elapsed";
    if (done > 0 && done < total)
        line += ", about " + format_duration(elapsed_seconds / done * (total - done)) + " left";
    return line;
}

Progress::Progress(std::FILE* stream, bool live, int total)
    : stream_(stream), live_(live), total_(total), start_(std::chrono::steady_clock::now())
{
}

void Progress::image_done(int done)
{
    double now = elapsed();
    if (!live_ || (now - last_shown_ < kRefreshSeconds && done < total_))
        return;
    last_shown_ = now;
    std::fprintf(stream_, "\r%s\033[K", progress_line(done, total_, now).c_str());
    std::fflush(stream_);
}

void Progress::finish(const std::string& what)
{
    double seconds = elapsed();
    std::fprintf(stream_, "%svelkflame-render: %s in %s, %s per image\n", live_ ? "\r\033[K" : "",
                 what.c_str(), format_duration(seconds).c_str(), format_duration(seconds / total_).c_str());
}

double Progress::elapsed() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

}  // namespace velk::render
