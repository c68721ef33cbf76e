// Progress on standard error: a live line on a terminal, one summary line otherwise.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace velk::render {

// "image 3 of 10, 1.2 s elapsed, about 2.8 s left".
std::string progress_line(int done, int total, double elapsed_seconds);

// A duration for people: "0.42 s", "2 min 05 s", "1 h 02 min".
std::string format_duration(double seconds);

class Progress {
public:
    // live: rewrite one line after each image (the stream is a terminal).
    Progress(std::FILE* stream, bool live, int total);

    // done images of the total are written.
    void image_done(int done);

    // The closing line: what was written where, and how fast.
    void finish(const std::string& what);

private:
    double elapsed() const;

    std::FILE* stream_;
    bool live_;
    int total_;
    std::chrono::steady_clock::time_point start_;
    double last_shown_ = -1.0;
};

}  // namespace velk::render
