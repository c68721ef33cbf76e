// The one digit reader behind every number of the command lines.
#include "numbers.h"

#include <cstdlib>

namespace velk::cli {

namespace {

// The value of one digit in base 10 or 16, or base if it is not one.
unsigned digit_value(char c, unsigned base)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (base == 16 && c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    if (base == 16 && c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    return base;
}

// The whole number written in text in base 10 or 16, digits only, up to
// high; leading zeros count for nothing.
std::optional<std::uint64_t> parse_digits(const std::string& text, unsigned base, std::uint64_t high)
{
    if (text.empty() || text.size() > kLongestNumber)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        const unsigned digit = digit_value(c, base);
        if (digit == base || digit > high || value > (high - digit) / base)
            return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

}  // namespace

std::optional<std::uint64_t> parse_whole(const std::string& text, std::uint64_t low, std::uint64_t high)
{
    const auto value = parse_digits(text, 10, high);
    if (!value || *value < low)
        return std::nullopt;
    return value;
}

std::optional<double> parse_decimal(const std::string& text, double low, double high)
{
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    const auto digits_only = [](const std::string& part) {
        return part.find_first_not_of("0123456789") == std::string::npos;
    };
    if (text.size() > kLongestNumber || whole.size() + fraction.size() == 0 || !digits_only(whole)
        || !digits_only(fraction))
        return std::nullopt;
    const double value = std::strtod(text.c_str(), nullptr);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<unsigned long> parse_window_id(const std::string& text)
{
    const bool hex = text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const auto id = parse_digits(hex ? text.substr(2) : text, hex ? 16 : 10, 0xFFFFFFFFu);
    if (!id || *id == 0)
        return std::nullopt;
    return static_cast<unsigned long>(*id);
}

}  // namespace velk::cli
