// The accumulating renderer's settings and their limits: how many samples,
// how many cells a pixel, the tone mapping, the threads.
#pragma once

#include <cstdint>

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

struct AccumulationSettings {
    std::int32_t samples_per_pixel = kDefaultSamplesPerPixel;
    std::int32_t supersample = kDefaultSupersample; // histogram cells per pixel along each side
    double gamma = 2.5;
    double brightness = 1.0;
    double vibrancy = 1.0;
    bool transparent = false; // RGBA, alpha from the density
    std::int32_t threads = 0; // 0: one per core, until resolve_threads() says how many
};

// asked, or for 0 the machine's cores, 1 to kMaxThreads: the caller resolves
// the count once and reads settings.threads after.
std::int32_t resolve_threads(std::int32_t asked);

}  // namespace velk::render
