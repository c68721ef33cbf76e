// Parsing of the --quality options.
#include "quality_flags.h"

#include "numbers.h"

namespace velk::render {

namespace {

struct DecimalOption {
    const char* name;
    DecimalRange range;
    double AccumulationSettings::*field;
    const char* expects;
};

constexpr DecimalOption kDecimals[] = {
    {"--gamma", kGammaRange, &AccumulationSettings::gamma, "a number 0.1 to 10"},
    {"--brightness", kBrightnessRange, &AccumulationSettings::brightness, "a number 0.01 to 100"},
    {"--vibrancy", kVibrancyRange, &AccumulationSettings::vibrancy, "a number 0 to 1"},
};

struct WholeOption {
    const char* name;
    std::uint64_t high;
    const char* expects;
};

constexpr WholeOption kWholes[] = {
    {"--quality", kMaxSamplesPerPixel, "samples per pixel, 1 to 100000"},
    {"--supersample", kMaxSupersample, "an integer 1 to 8"},
    {"--threads", kMaxThreads, "an integer 1 to 256"},
    {"--max-memory", kMaxMemoryMib, "mebibytes, 1 to 1048576"},
};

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

const char* quality_expectation(const std::string& name)
{
    for (const DecimalOption& decimal : kDecimals)
        if (name == decimal.name)
            return decimal.expects;
    for (const WholeOption& whole : kWholes)
        if (name == whole.name)
            return whole.expects;
    return nullptr;
}

bool store_quality_option(const std::string& name, const std::string& value, QualityFlags& quality)
{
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
    if (quality && palettes)
        return "--quality does not go with --palettes";
    if (quality)
        return "";
    if (transparent)
        return "--transparent goes only with --quality";
    for (const char* name : {"--supersample", "--gamma", "--brightness", "--vibrancy", "--threads", "--max-memory"})
        if (seen.count(name))
            return std::string(name) + " goes only with --quality";
    return "";
}

}  // namespace velk::render
