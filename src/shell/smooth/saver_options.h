// The screen saver's command line: smooth mode, the seed, the hold and the
// smooth budget. Arguments it does not know are left alone (a host may pass
// its own), each with a warning.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velk {

struct SaverOptions {
    bool smooth = false;            // --smooth: each image accumulated and shown as it grows
    bool fixed_seed = false;        // --seed given; otherwise the calendar time seeds the sequence
    std::uint32_t seed = 0;
    std::uint32_t hold_seconds = 5; // --hold: how long each finished image stays
    std::int32_t density = 100;     // --density: the smooth budget in samples per pixel
};

struct SaverCommandLine {
    SaverOptions options;
    std::string bad_option;           // the first option with a bad or missing value, or ""
    const char* expects = nullptr;    // what bad_option takes, as the error says it
    const std::string* bad_value = nullptr; // its value, nullptr if none was given
    std::vector<std::string> unknown; // the arguments not known, in order
};

// Reads the arguments after the program's name; the result points into args.
SaverCommandLine parse_saver_options(const std::vector<std::string>& args);

}  // namespace velk
