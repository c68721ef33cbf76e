// The thread count of "one per core" and the names of the view choices.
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

std::optional<ViewChoice> parse_view(const std::string& text)
{
    if (text == "fit")
        return ViewChoice::fit;
    if (text == "saver")
        return ViewChoice::saver;
    return std::nullopt;
}

}  // namespace velk::render
