// The accumulating renderer's settings and their limits: how many samples,
// how many cells a pixel, the tone mapping, the camera, the threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velk::render {

// A range a decimal setting takes, both ends included.
struct DecimalRange {
    double low;
    double high;
};

constexpr std::int32_t kDefaultSamplesPerPixel = 100; // smooth at 1920x1080 in a few seconds on two cores
constexpr std::int32_t kMaxSamplesPerPixel = 100000;
constexpr std::int32_t kDefaultSupersample = 3;
constexpr std::int32_t kMaxSupersample = 8;
constexpr DecimalRange kGammaRange{0.1, 10.0};
constexpr DecimalRange kBrightnessRange{0.01, 100.0};
constexpr DecimalRange kVibrancyRange{0.0, 1.0};
constexpr std::int32_t kMaxThreads = 256;

// The most memory a program may let a render take, in MiB (--max-memory).
constexpr std::uint64_t kMaxMemoryMib = 1u << 20;

// The view an image is drawn through, with square pixels either way: fitted
// to the flame's own points, or the plain saver's view brought to the
// screen's shape.
enum class ViewChoice { fit, saver };

// What --view takes, as the error messages say it.
constexpr const char* kViewValues = "fit or saver";

// The view choice named by text ("fit" or "saver"); nothing for anything else.
std::optional<ViewChoice> parse_view(const std::string& text);

struct AccumulationSettings {
    std::int32_t samples_per_pixel = kDefaultSamplesPerPixel;
    std::int32_t supersample = kDefaultSupersample; // histogram cells per pixel along each side
    double gamma = 2.5;
    double brightness = 1.0;
    double vibrancy = 1.0;
    bool transparent = false; // RGBA, alpha from the density
    ViewChoice view = ViewChoice::fit;
    std::int32_t threads = 0; // 0: one per core, until resolve_threads() says how many
};

// asked, or for 0 the machine's cores, 1 to kMaxThreads: the caller resolves
// the count once and reads settings.threads after.
std::int32_t resolve_threads(std::int32_t asked);

}  // namespace velk::render
