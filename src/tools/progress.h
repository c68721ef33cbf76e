// Progress on standard error: a live line on a terminal, one summary line otherwise.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace velk::render {

// "image 3 of 10, 1.2 s elapsed, about 2.8 s left".
std::string progress_line(int done, int total, double elapsed_seconds);

// "skipping image 3 of 10 (drawn, not written), 1.2 s elapsed, about 2.8 s left".
std::string skipping_line(int done, int total, double elapsed_seconds);

// A duration for people: "0.42 s", "2 min 05 s", "1 h 02 min".
std::string format_duration(double seconds);

// How long each stage of a run took, in seconds.
struct RunTimes {
    double setup;      // from the start to the first image
    double skipping;   // the images before --first, drawn only
    double writing;    // the images written
};

// "in 5 s (set-up 1 s, 2 skipped images 2 s), 1 s per image": the summary's
// times for written images; the skipped ones only when there are some.
std::string times_text(const RunTimes& times, int skipped, int written);

class Progress {
public:
    // live: rewrite one line after each image (the stream is a terminal).
    // The run skips `skipped` images, then writes `total`; it started at
    // `started`, so that its set-up counts in the time it reports.
    Progress(std::FILE* stream, bool live, int skipped, int total, std::chrono::steady_clock::time_point started);

    // done of the skipped images are drawn.
    void image_skipped(int done);

    // done images of the total are written.
    void image_done(int done);

    // The closing line: what was written where, and how fast.
    void finish(const std::string& what);

private:
    double since(std::chrono::steady_clock::time_point from) const;
    void show(const std::string& line, bool last);

    std::FILE* stream_;
    bool live_;
    int skipped_;
    int total_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point drawing_;   // the set-up's end
    std::chrono::steady_clock::time_point writing_;   // the skipping's end
    double last_shown_ = -1.0;
};

}  // namespace velk::render
