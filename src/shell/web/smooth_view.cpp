// The smooth mode on the page's thread, showing what its worker grows. The
// page's `velkPage` hooks run the worker and keep its newest image.
#include "smooth_view.h"

#include <emscripten.h>

namespace velk::web {

namespace {

// What page_smooth_waiting() answers besides an image index.
constexpr std::int32_t kNothingNew = -1;
constexpr std::int32_t kWorkerFailed = -2;

EM_JS(void, page_smooth_begin, (std::uint32_t seed, int width, int height), {
    Module.velkPage.smoothBegin(seed, width, height);
});
EM_JS(void, page_smooth_go_on, (), { Module.velkPage.smoothGoOn(); });
EM_JS(int, page_smooth_waiting, (), { return Module.velkPage.smoothWaiting(); });
EM_JS(int, page_smooth_take, (std::uint32_t* pixels, int count), {
    return Module.velkPage.smoothTake(HEAPU32.subarray(pixels >> 2, (pixels >> 2) + count)) ? 1 : 0;
});

}  // namespace

std::int32_t SmoothView::operator()(Platform& platform)
{
    if (!begun_) {
        begun_ = true;
        page_smooth_begin(start_sequence(platform), xres, yres);
    }
    if (held_) {
        held_ = false;
        page_smooth_go_on();
    }
    const std::int32_t waiting = page_smooth_waiting();
    if (waiting == kWorkerFailed) {
        if (!failed_)
            platform.post_message(Msg::destroy);
        failed_ = true;
    } else if (waiting != kNothingNew) {
        show(platform, waiting);
    }
    return 0;
}

void SmoothView::show(Platform& platform, std::int32_t image)
{
    if (image != image_) {
        platform.clear(ClientRes);
        image_ = image;
    }
    const bool complete = page_smooth_take(platform.obtain(), xres * yres) != 0;
    platform.copy();
    platform.release();
    if (complete) {
        platform.sleep(cycle_settings.hold_milliseconds);
        held_ = true;
    }
}

}  // namespace velk::web
