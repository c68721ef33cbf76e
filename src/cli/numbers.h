// Numbers as the command lines and the environment give them: plain digits,
// leading zeros allowed, checked against a range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velk::cli {

// Longer text is refused unread: a guard against absurd input only, far
// beyond any value with any sensible padding of zeros.
constexpr std::size_t kLongestNumber = 4096;

// The whole number written in text in decimal digits, low to high; nothing
// for anything else (empty, signs, spaces, points, other characters).
std::optional<std::uint64_t> parse_whole(const std::string& text, std::uint64_t low, std::uint64_t high);

// The number written in text as decimal digits with at most one point and
// at least one digit, low to high; nothing for anything else.
std::optional<double> parse_decimal(const std::string& text, double low, double high);

// A window id in decimal or as 0x hex, 1 to 2^32 − 1; nothing for anything
// else (empty, signs, spaces, other bases, trailing characters, zero).
std::optional<unsigned long> parse_window_id(const std::string& text);

}  // namespace velk::cli
