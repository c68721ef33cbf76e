// Parsing of the --quality options.
#include "quality_options.h"

#include <cstdlib>
#include <optional>

namespace velk::render {

namespace {

// A decimal option with inclusive bounds; the member pointer lets one loop store whichever field
// the name selects.
struct DecimalRange {
    const char* name;
    double low;
    double high;
    double QualityOptions::*field;
    const char* expects;
};

constexpr DecimalRange kDecimals[] = {
    {"--gamma", 0.1, 10.0, &QualityOptions::gamma, "a number 0.1 to 10"},
    {"--brightness", 0.01, 100.0, &QualityOptions::brightness, "a number 0.01 to 100"},
    {"--vibrancy", 0.0, 1.0, &QualityOptions::vibrancy, "a number 0 to 1"},
};

// No member pointer here, as the target fields differ in type; store_whole() picks the field by
// name.
struct WholeRange {
    const char* name;
    std::uint64_t low;
    std::uint64_t high;
    const char* expects;
};

// A row added here needs its own branch in store_whole(), whose last branch takes every other name
// as --threads.
constexpr WholeRange kWholes[] = {
    {"--quality", 1, kMaxQuality, "samples per pixel, 1 to 100000"},
    {"--supersample", 1, kMaxSupersample, "an integer 1 to 8"},
    {"--threads", 1, kMaxThreads, "an integer 1 to 256"},
    {"--max-memory", 1, kMaxMemoryMib, "mebibytes, 1 to 1048576"},
};

// Plain decimal digits with at most one point, within low to high.
std::optional<double> parse_decimal(const std::string& text, double low, double high)
{
    // Checked before strtod(), which would also accept signs, exponents, hex, leading spaces and
    // "inf". With no point both searches give npos and agree; "1.2.3" finds points at 1 and 3 and
    // fails, while "5." and ".5" pass.
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789.") != std::string::npos
        || text.find('.') != text.rfind('.') || text == ".")
        return std::nullopt;
    const double value = std::strtod(text.c_str(), nullptr);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<std::uint64_t> parse_whole(const std::string& text, std::uint64_t low, std::uint64_t high)
{
    // Nine digits cannot overflow, and the largest limit, 1048576, has seven. Leading zeros pass,
    // so "007" reads as 7.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const std::uint64_t value = std::strtoull(text.c_str(), nullptr, 10);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

bool store_whole(const std::string& name, std::uint64_t value, QualityOptions& quality)
{
    // The value has passed its range in kWholes, so the narrowing casts below lose nothing.
    if (name == "--max-memory")
        quality.max_memory_mib = value;
    else if (name == "--quality")
        quality.samples = static_cast<std::int32_t>(value);
    else if (name == "--supersample")
        quality.supersample = static_cast<std::int32_t>(value);
    else
        quality.threads = static_cast<std::int32_t>(value);
    // Always true, so the caller can chain it after a successful parse with &&.
    return true;
}

}  // namespace

const char* quality_expectation(const std::string& name)
{
    for (const DecimalRange& decimal : kDecimals)
        if (name == decimal.name)
            return decimal.expects;
    for (const WholeRange& whole : kWholes)
        if (name == whole.name)
            return whole.expects;
    return nullptr;
}

bool store_quality_option(const std::string& name, const std::string& value, QualityOptions& quality)
{
    for (const DecimalRange& decimal : kDecimals) {
        if (name != decimal.name)
            continue;
        auto number = parse_decimal(value, decimal.low, decimal.high);
        // A bad value leaves the field as it was.
        if (number)
            quality.*decimal.field = *number;
        return number.has_value();
    }
    for (const WholeRange& whole : kWholes) {
        if (name != whole.name)
            continue;
        auto number = parse_whole(value, whole.low, whole.high);
        return number && store_whole(name, *number, quality);
    }
    // An unknown name gives false just as a bad value does; quality_expectation() tells them apart
    // by returning nullptr.
    return false;
}

std::string quality_combination_error(const std::set<std::string>& seen, bool transparent, bool palettes)
{
    const bool quality = seen.count("--quality") > 0;
    if (quality && palettes)
        return "--quality does not go with --palettes";
    // With --quality present every other option is allowed, so the checks below see only command
    // lines without it.
    if (quality)
        return "";
    if (transparent)
        return "--transparent goes only with --quality";
    // The first match in this list is reported, not the first typed: --threads and --gamma
    // together name --gamma.
    for (const char* name : {"--supersample", "--gamma", "--brightness", "--vibrancy", "--threads", "--max-memory"})
        if (seen.count(name))
            return std::string(name) + " goes only with --quality";
    return "";
}

}  // namespace velk::render
