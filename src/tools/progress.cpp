// Progress reporting.
#include "progress.h"

#include <cmath>

#include "printable.h"

namespace velk::render {

namespace {

using Clock = std::chrono::steady_clock;

// A terminal needs no more than a few refreshes a second.
constexpr double kRefreshSeconds = 0.2;

// Text beyond 63 characters is cut off. A format with one conversion simply ignores b.
std::string printf_string(const char* format, double a, double b = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

std::string count_line(const std::string& what, int done, int total, double elapsed_seconds)
{
    std::string line = what + std::to_string(done) + " of " + std::to_string(total) + ", "
                       + format_duration(elapsed_seconds) + " elapsed";
    // The estimate assumes that the remaining images take the average time so far: 2 of 8 done
    // after 5 s leaves 2.5 × 6 = 15 s. At done 0 there is no average, and the test also keeps the
    // division from zero.
    if (done > 0 && done < total)
        line += ", about " + format_duration(elapsed_seconds / done * (total - done)) + " left";
    return line;
}

}  // namespace

std::string format_duration(double seconds)
{
    if (seconds < 60)
        return printf_string("%.3g s", seconds);
    // Whole seconds are taken before the split, because %.0f rounds: 119.7 becomes 1 min 59 s,
    // where the unfloored remainder 59.7 would print as 60 s.
    double whole = std::floor(seconds);
    if (whole < 3600)
        return printf_string("%.0f min %02.0f s", std::floor(whole / 60), std::fmod(whole, 60));
    return printf_string("%.0f h %02.0f min", std::floor(whole / 3600), std::floor(std::fmod(whole, 3600) / 60));
}

std::string progress_line(int done, int total, double elapsed_seconds)
{
    return count_line("image ", done, total, elapsed_seconds);
}

std::string skipping_line(int done, int total, double elapsed_seconds)
{
    const std::string line = count_line("skipping image ", done, total, elapsed_seconds);
    // The first comma is the one count_line puts after the total, so the note lands between the
    // count and the elapsed time.
    const auto comma = line.find(',');
    return line.substr(0, comma) + " (drawn, not written)" + line.substr(comma);
}

std::string times_text(const RunTimes& times, int skipped, int written)
{
    std::string text = "in " + format_duration(times.setup + times.skipping + times.writing) + " (set-up "
                       + format_duration(times.setup);
    if (skipped > 0)
        text += ", " + std::to_string(skipped) + (skipped == 1 ? " skipped image " : " skipped images ")
                + format_duration(times.skipping);
    // written is a divisor, so the figure needs at least one written image; 6 s over 4 images
    // gives 1.5 s.
    return text + "), " + format_duration(times.writing / written) + " per image";
}

// Set-up ends when this object is constructed, so construct it just before the first image is
// drawn. writing_ starts equal to drawing_, which makes the skipping time zero when no image is
// skipped.
Progress::Progress(std::FILE* stream, bool live, int skipped, int total, Clock::time_point started)
    : stream_(stream), live_(live), skipped_(skipped), total_(total), started_(started), drawing_(Clock::now()),
      writing_(drawing_)
{
}

void Progress::image_skipped(int done)
{
    // The last skipped image starts the writing stage, so the estimate for written images is not
    // skewed by the faster or slower skipped ones.
    if (done == skipped_)
        writing_ = Clock::now();
    show(skipping_line(done, skipped_, since(drawing_)), done == skipped_);
}

void Progress::image_done(int done)
{
    show(progress_line(done, total_, since(writing_)), done == total_);
}

void Progress::finish(const std::string& what)
{
    // One clock reading closes the last stage, so the three times add up to the whole run.
    const Clock::time_point now = Clock::now();
    const RunTimes times{std::chrono::duration<double>(drawing_ - started_).count(),
                         std::chrono::duration<double>(writing_ - drawing_).count(),
                         std::chrono::duration<double>(now - writing_).count()};
    std::fprintf(stream_, "%svelkflame-render: %s %s\n", live_ ? "\r\033[K" : "", cli::printable(what).c_str(),
                 times_text(times, skipped_, total_).c_str());
}

double Progress::since(Clock::time_point from) const
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// On a terminal, a few times a second and at the end of each stage.
void Progress::show(const std::string& line, bool last)
{
    const double now = since(started_);
    // last_shown_ starts at -1, so the first line passes the 0.2 s limit even at time zero. The
    // last line of a stage skips the limit, or the display could stop short of the full count.
    if (!live_ || (now - last_shown_ < kRefreshSeconds && !last))
        return;
    last_shown_ = now;
    // The erase comes after the text, to clear what a longer earlier line left behind.
    std::fprintf(stream_, "\r%s\033[K", line.c_str());
    std::fflush(stream_);
}

}  // namespace velk::render
