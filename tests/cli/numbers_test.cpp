// The command lines' numbers: whole and decimal, their ranges, leading zeros,
// signs, overflow, empty and junk.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "numbers.h"

namespace velk::cli {
namespace {

// Tables drive the checks of parse_whole() and parse_decimal(): a row holds a text, an inclusive
// range and the expected result. The loops compare whole optionals, so a refused text and an
// accepted zero stay distinct. EXPECT_EQ does not end a loop, so one run reports every failing
// row.
struct WholeCase {
    std::string text;
    std::uint64_t low, high;
    std::optional<std::uint64_t> value; // nothing: refused
};

TEST(CliNumbers, WholeNumbersWithinTheirRange)
{
    // Three short of the limit, so that appending "100" gives exactly kLongestNumber characters
    // and one more "0" in front exceeds it.
    const std::string zeros(kLongestNumber - 3, '0');
    // The overflow rows need a parser that notices the overflow itself: 18446744073709551616 would
    // wrap to 0, which lies inside its range. The row with an embedded null passes its length
    // explicitly, since a plain literal would end after the 1.
    const WholeCase cases[] = {
        {"0", 0, 10, 0},
        {"10", 0, 10, 10},
        {"11", 0, 10, std::nullopt},
        {"0", 1, 10, std::nullopt},
        {"000000000100", 1, 100000, 100},          // leading zeros mean nothing
        {"0000", 0, 5, 0},
        {zeros + "100", 1, 100000, 100},            // the longest text read
        {"0" + zeros + "100", 1, 100000, std::nullopt}, // one character longer: refused unread
        {"4294967295", 0, 4294967295u, 4294967295u},
        {"4294967296", 0, 4294967295u, std::nullopt},
        {"18446744073709551615", 0, UINT64_MAX, UINT64_MAX},
        {"18446744073709551616", 0, UINT64_MAX, std::nullopt}, // past 64 bits
        {"99999999999999999999999", 0, UINT64_MAX, std::nullopt},
        {"9", 1, 8, std::nullopt},                  // a digit above the range on its own
        {"", 0, 10, std::nullopt},
        {"-1", 0, 10, std::nullopt},
        {"+5", 0, 10, std::nullopt},
        {"-0", 0, 10, std::nullopt},
        {" 5", 0, 10, std::nullopt},
        {"5 ", 0, 10, std::nullopt},
        {"1.5", 0, 10, std::nullopt},
        {"1e3", 0, 10000, std::nullopt},
        {"0x10", 0, 100, std::nullopt},
        {"ten", 0, 100, std::nullopt},
        {std::string("1\0", 2), 0, 100, std::nullopt},
        {"\xd9\xa3", 0, 100, std::nullopt},         // a digit of another script
    };
    // Long padded texts are cut to 30 characters in the message; the size still tells them apart.
    for (const WholeCase& c : cases)
        EXPECT_EQ(parse_whole(c.text, c.low, c.high), c.value)
            << "'" << c.text.substr(0, 30) << "' (" << c.text.size() << " characters) in " << c.low << " to " << c.high;
}

// The value is compared exactly, so "0.1" must give the very double that the literal 0.1 does.
struct DecimalCase {
    std::string text;
    double low, high;
    std::optional<double> value;
};

TEST(CliNumbers, DecimalNumbersWithinTheirRange)
{
    // Digits may be missing on one side of the point, but not on both. Several refused rows would
    // be in range if read: -2 within -10 to 10, 1e1 as 10 and 0x1p3 as 8, so it is their form that
    // must be refused.
    const DecimalCase cases[] = {
        {"2.5", 0.1, 10, 2.5},
        {"10", 0.1, 10, 10.0},
        {"10.0001", 0.1, 10, std::nullopt},
        {"0.1", 0.1, 10, 0.1},
        {"0.09", 0.1, 10, std::nullopt},
        {"0007.50", 0.1, 10, 7.5},
        {".5", 0, 1, 0.5},
        {"1.", 0, 1, 1.0},
        {"0", 0, 1, 0.0},
        {".", 0, 1, std::nullopt},
        {"", 0, 1, std::nullopt},
        {"2.5.1", 0, 10, std::nullopt},
        {"-2", -10, 10, std::nullopt},
        {"+2", 0, 10, std::nullopt},
        {"1e1", 0, 100, std::nullopt},
        {"nan", 0, 100, std::nullopt},
        {"inf", 0, 1e300, std::nullopt},
        {"0x1p3", 0, 100, std::nullopt},
        {" 1", 0, 10, std::nullopt},
        {"1,5", 0, 10, std::nullopt},
        {std::string(kLongestNumber, '0'), 0, 1, 0.0},
        {std::string(kLongestNumber + 1, '0'), 0, 1, std::nullopt},
    };
    for (const DecimalCase& c : cases)
        EXPECT_EQ(parse_decimal(c.text, c.low, c.high), c.value)
            << "'" << c.text.substr(0, 30) << "' in " << c.low << " to " << c.high;
}

}  // namespace
}  // namespace velk::cli
