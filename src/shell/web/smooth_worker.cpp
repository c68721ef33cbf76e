// The smooth mode's images, grown in a Web Worker so that the page's frames
// never wait for the sampling: the screen saver's smooth cycle on a window
// nobody sees, stepped by the worker, which hands each step's image to the
// page. One run per module: the engine's state is global.
#include <cstdint>
#include <memory>

#include <emscripten.h>

#include "page_memory.h"
#include "saver_options.h"
#include "smooth_cycle.h"
#include "worker_platform.h"

namespace {

std::unique_ptr<velk::web::WorkerPlatform> platform;
std::unique_ptr<velk::SmoothCycle> cycle;

}  // namespace

extern "C" {

// The bytes the smooth images of width × height need at their peak.
EMSCRIPTEN_KEEPALIVE double velk_smooth_bytes(std::int32_t width, std::int32_t height)
{
    return double(velk::web::image_memory_bytes(width, height, velk::SaverOptions{}.samples_per_pixel));
}

// Starts the run on a width × height window, the sequence seeded with seed,
// as the saver starts: the window's set-up, then the cycle at the default
// density, through the saver's view if saver_view is not 0, else fitted.
EMSCRIPTEN_KEEPALIVE void velk_smooth_begin(std::uint32_t seed, std::int32_t width, std::int32_t height,
                                            int saver_view)
{
    velk::cycle_settings.fixed_seed = true;
    velk::cycle_settings.seed = seed;
    platform = std::make_unique<velk::web::WorkerPlatform>(width, height);
    velk::InitWindowClass(*platform);
    velk::CreateMainWindow(*platform);
    const auto view = saver_view != 0 ? velk::render::ViewChoice::saver : velk::render::ViewChoice::fit;
    cycle = std::make_unique<velk::SmoothCycle>(velk::SaverOptions{}.samples_per_pixel, velk::kNoMemoryLimit, view);
}

// One step of the cycle; 1 if it completed its image (the hold comes next), 0 if not.
EMSCRIPTEN_KEEPALIVE int velk_smooth_step()
{
    (*cycle)(*platform);
    return platform->take_hold() ? 1 : 0;
}

// The image the last step showed, 0x00RRGGBB, width × height words.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* velk_smooth_pixels()
{
    return platform->pixels();
}

// The index of that image in the sequence.
EMSCRIPTEN_KEEPALIVE int velk_smooth_image()
{
    return platform->image();
}

}
