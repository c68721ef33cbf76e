// The command line of velkflame-render: what to render or write, and where.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quality_flags.h"

namespace velk::render {

enum class Mode { render, quality, palettes, help };

struct Options {
    Mode mode = Mode::render;
    bool seed_given = false;       // false: seed from the clock
    std::uint32_t seed = 0;
    std::int32_t width = 1920;
    std::int32_t height = 1080;
    std::int32_t images = 1;
    std::int32_t first = 0;        // the first image written; those before it are drawn only
    std::string out_dir = ".";
    std::string palettes_file;     // Mode::palettes only
    std::int32_t scale = 1;        // Mode::palettes only: each cell is scale × scale
    QualityFlags quality;          // --quality and the options that go with it (Mode::quality)
};

// Either the options, or a one-line message naming the bad option.
struct ParseResult {
    Options options;
    std::string error;             // empty on success
};

constexpr std::int32_t kMaxSide = 16384;
constexpr std::int32_t kMaxImages = 100000;
constexpr std::int32_t kMaxScale = 16;

// Parses the arguments after the program name. Pure: reads no clock, no files.
ParseResult parse_options(const std::vector<std::string>& args);

// The text --help prints.
const char* usage_text();

}  // namespace velk::render
