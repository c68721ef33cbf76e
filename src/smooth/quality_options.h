// The --quality options of velkflame-render: accumulation, tone mapping,
// threads and the memory limit.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace velk::render {

struct QualityOptions {
    std::int32_t samples = 0;        // --quality: samples per output pixel; 0 renders as the screen saver does
    std::int32_t supersample = 3;    // histogram cells per pixel along each side
    double gamma = 2.5;
    double brightness = 1.0;
    double vibrancy = 1.0;
    bool transparent = false;        // RGBA, alpha from the density
    std::int32_t threads = 0;        // 0: one per core
    std::uint64_t max_memory_mib = 4096;
};

// The budget of a bare --quality: smooth at 1920x1080 in a few seconds on two cores.
constexpr std::int32_t kDefaultQuality = 100;
constexpr std::int32_t kMaxQuality = 100000;
constexpr std::int32_t kMaxSupersample = 8;
constexpr std::int32_t kMaxThreads = 256;
constexpr std::uint64_t kMaxMemoryMib = 1u << 20;

// What a valued quality option takes, as the error messages say it, or
// nullptr if name is not one.
const char* quality_expectation(const std::string& name);

// Stores the value of the valued quality option name; false if it is bad.
bool store_quality_option(const std::string& name, const std::string& value, QualityOptions& quality);

// The one-line fault of a command line's quality options, or "": the others
// go only with --quality, and --quality does not go with --palettes.
std::string quality_combination_error(const std::set<std::string>& seen, bool transparent, bool palettes);

}  // namespace velk::render
