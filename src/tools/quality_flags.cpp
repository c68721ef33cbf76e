// Parsing of the --quality options.
#include "quality_flags.h"

#include "errors.h"
#include "numbers.h"

namespace velk::render {

namespace {

// Parses the options that tune a --quality render, words what each one takes, and checks which may
// be given together. Numeric options live in two tables that both the wording and the parsing
// read, so a message quotes the same limits that the parser was given. --view takes named values
// and is handled ahead of the tables. The combination check looks only at which options were seen,
// not at their values.
struct DecimalOption {
    const char* name;
    DecimalRange range;
    // The setting to fill, as a pointer to member, so one loop can store every decimal option.
    double AccumulationSettings::*field;
    const char* what; // what it takes, before its range
};

constexpr DecimalOption kDecimals[] = {
    {"--gamma", kGammaRange, &AccumulationSettings::gamma, "a number"},
    {"--brightness", kBrightnessRange, &AccumulationSettings::brightness, "a number"},
    {"--vibrancy", kVibrancyRange, &AccumulationSettings::vibrancy, "a number"},
};

struct WholeOption {
    const char* name;
    std::uint64_t high;
    const char* what; // what it takes, before its range
};

// A row added here also needs a branch in store_whole, or its value ends up in threads. The lower
// limit is 1 for all of them.
constexpr WholeOption kWholes[] = {
    {"--quality", kMaxSamplesPerPixel, "samples per pixel,"},
    {"--supersample", kMaxSupersample, "an integer"},
    {"--threads", kMaxThreads, "an integer"},
    {"--max-memory", kMaxMemoryMib, "mebibytes,"},
};

// Expects a name from kWholes and a value already checked against its row: the final else takes
// whatever name is left, and the casts narrow to 32 bits.
void store_whole(const std::string& name, std::uint64_t value, QualityFlags& quality)
{
    if (name == "--max-memory")
        quality.max_memory_mib = value;
    else if (name == "--quality")
        quality.settings.samples_per_pixel = static_cast<std::int32_t>(value);
    else if (name == "--supersample")
        quality.settings.supersample = static_cast<std::int32_t>(value);
    else
        quality.settings.threads = static_cast<std::int32_t>(value);
}

}  // namespace

std::string quality_expectation(const std::string& name)
{
    if (name == "--view")
        return kViewValues;
    for (const DecimalOption& decimal : kDecimals)
        if (name == decimal.name)
            return cli::decimal_range(decimal.what, decimal.range.low, decimal.range.high);
    for (const WholeOption& whole : kWholes)
        if (name == whole.name)
            return cli::whole_range(whole.what, 1, whole.high);
    return "";
}

// An unknown name gives false just as a bad value does, and in both cases quality keeps what it
// held.
bool store_quality_option(const std::string& name, const std::string& value, QualityFlags& quality)
{
    if (name == "--view") {
        const auto view = parse_view(value);
        if (view)
            quality.settings.view = *view;
        return view.has_value();
    }
    for (const DecimalOption& decimal : kDecimals) {
        if (name != decimal.name)
            continue;
        const auto number = cli::parse_decimal(value, decimal.range.low, decimal.range.high);
        if (number)
            quality.settings.*decimal.field = *number;
        return number.has_value();
    }
    for (const WholeOption& whole : kWholes) {
        if (name != whole.name)
            continue;
        const auto number = cli::parse_whole(value, 1, whole.high);
        if (number)
            store_whole(name, *number, quality);
        return number.has_value();
    }
    return false;
}

std::string quality_combination_error(const std::set<std::string>& seen, bool transparent, bool palettes)
{
    const bool quality = seen.count("--quality") > 0;
    // This must come before the plain --quality case below, which accepts every other combination.
    if (quality && palettes)
        return "--quality does not go with --palettes";
    if (quality)
        return "";
    if (transparent)
        return "--transparent goes only with --quality";
    // The first name in this list is reported, whatever the order on the command line: --threads
    // with --gamma complains of --gamma. An option left out of the list would be accepted without
    // --quality.
    for (const char* name : {"--supersample", "--gamma", "--brightness", "--vibrancy", "--view", "--threads", "--max-memory"})
        if (seen.count(name))
            return std::string(name) + " goes only with --quality";
    return "";
}

}  // namespace velk::render
