// The memory limit of a page's module, and the bytes an image needs, for the
// workers to weigh a job against before they start it.
#include "page_memory.h"

#include <emscripten.h>

#include "quality_render.h"

namespace velk::web {

std::uint64_t image_memory_bytes(std::int32_t width, std::int32_t height, std::int32_t quality)
{
    const std::uint64_t image = std::uint64_t(width) * std::uint64_t(height) * sizeof(std::uint32_t);
    if (quality <= 0)
        return 3 * image;
    render::AccumulationSettings settings;
    settings.samples_per_pixel = quality;
    settings.threads = 1;
    return render::quality_memory(width, height, settings).total() + 3 * image;
}

}  // namespace velk::web

extern "C" {

// The limit in MiB, for the workers' messages.
EMSCRIPTEN_KEEPALIVE double velk_memory_limit_mib()
{
    return double(velk::web::kPageMemoryMib);
}

}
