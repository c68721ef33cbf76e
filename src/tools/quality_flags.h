// velkflame-render's --quality and the options that go with it: what each
// takes, and which go together.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "accumulation_settings.h"

namespace velk::render {

// The smooth render's settings and the memory it may take.
struct QualityFlags {
    AccumulationSettings settings;
    std::uint64_t max_memory_mib = 4096;
};

// What a valued quality option takes, as the error messages say it, or ""
// if name is not one.
std::string quality_expectation(const std::string& name);

// Stores the value of the valued quality option name; false if it is bad.
bool store_quality_option(const std::string& name, const std::string& value, QualityFlags& quality);

// The one-line fault of a command line's quality options, or "": the others
// go only with --quality, and --quality does not go with --palettes.
std::string quality_combination_error(const std::set<std::string>& seen, bool transparent, bool palettes);

}  // namespace velk::render
