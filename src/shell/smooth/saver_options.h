// The screen saver's command line: smooth mode, the seed, the hold, the
// smooth images' samples per pixel, view and memory, --help and --version.
// Arguments it does not know are left alone (a host may pass its own), each
// with a warning.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "accumulation_settings.h"

namespace velk {

struct SaverOptions {
    bool smooth = false;            // --smooth: each image accumulated and shown as it grows
    bool fixed_seed = false;        // --seed given; otherwise the calendar time seeds the sequence
    std::uint32_t seed = 0;
    std::uint32_t hold_seconds = 5; // --hold: how long each finished image stays
    std::int32_t samples_per_pixel = render::kDefaultSamplesPerPixel; // --density
    std::uint64_t max_memory_mib = 0; // --max-memory: 0 for no limit but the memory available
    render::ViewChoice view = render::ViewChoice::fit; // --view: the smooth images' camera
};

// What the command line asks for: the saver, or a text instead of it.
enum class SaverRequest { run, help, version };

struct SaverCommandLine {
    SaverOptions options;
    SaverRequest request = SaverRequest::run;
    std::string error;                // the first bad or missing value's one-line error, or ""
    std::vector<std::string> unknown; // the arguments not known, in order
};

// Reads the arguments after the program's name. --help or --version anywhere
// asks for its text, whatever else is there.
SaverCommandLine parse_saver_options(const std::vector<std::string>& args);

// The text --help prints.
const char* saver_usage();

}  // namespace velk
