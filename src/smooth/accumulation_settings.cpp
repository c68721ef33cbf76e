// The thread count of "one per core".
#include "accumulation_settings.h"

#include <algorithm>
#include <thread>

namespace velk::render {

std::int32_t resolve_threads(std::int32_t asked)
{
    if (asked > 0)
        return asked;
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<std::int32_t>(std::clamp<unsigned>(cores, 1, kMaxThreads));
}

}  // namespace velk::render
