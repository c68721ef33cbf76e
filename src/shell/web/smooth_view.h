// The smooth mode on the page's thread: the images grow in a worker (see
// smooth_worker.cpp), so no frame waits for the sampling; this idle step
// shows the newest image the worker has handed over, clears the window
// before each image and holds after each complete one.
#pragma once

#include <cstdint>

#include "velkflamess.h"

namespace velk::web {

class SmoothView {
public:
    // The idle step: the start-up and the worker's start on the first call,
    // the worker's go-on after a hold; then the worker's newest image, if one
    // has come, with the hold after a complete one. If the worker has failed
    // (the page shows why), the run ends. Returns 0.
    std::int32_t operator()(Platform& platform);

private:
    void show(Platform& platform, std::int32_t image);

    bool begun_ = false;
    bool held_ = false;        // the hold after an image was asked for
    bool failed_ = false;
    std::int32_t image_ = -1;  // the image shown
};

}  // namespace velk::web
