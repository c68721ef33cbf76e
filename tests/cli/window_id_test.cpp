// The host's window id as XSCREENSAVER_WINDOW gives it: decimal or 0x hex,
// leading zeros as padding, 1 to 2^32 − 1.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "numbers.h"
#include "printable.h"

namespace velk::cli {
namespace {

// Runs parse_window_id() over a table of texts and the ids they must give, an empty optional
// meaning refusal. The accepted rows mix both notations, either letter case and zero padding. The
// others must be refused as a whole, even where a valid number comes first, as in 12z.
struct IdCase {
    std::string text;
    std::optional<unsigned long> id; // nothing: refused
};

TEST(WindowId, ReadsDecimalAndHexUpTo32BitsWithZerosAsPadding)
{
    // A leading zero does not mean octal: 000000000000032 is 32, not 26. Padding must not hide a
    // value that is too large, as 0004294967296 shows. 18446744073709551617 is 2^64 + 1, so
    // arithmetic wrapping at 64 bits would take it for the valid id 1.
    const IdCase cases[] = {
        {"1", 1},
        {"4194311", 0x400007},
        {"4294967295", 0xFFFFFFFF},
        {"0x1", 1},
        {"0x400007", 0x400007},
        {"0X1f", 0x1F},
        {"0xFFFFFFFF", 0xFFFFFFFF},
        {"0xffffffff", 0xFFFFFFFF},
        {"0000000012", 12},
        {"0x00000001", 1},
        {"0x00000000020", 0x20},
        {"0x0000000000000000ffffffff", 0xFFFFFFFF},
        {"000000000000032", 32},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"0x0", std::nullopt},
        {"00", std::nullopt},
        {"0x0000000000000", std::nullopt},
        {"00000000000000", std::nullopt},
        {"0x", std::nullopt},
        {"x1", std::nullopt},
        {"abc", std::nullopt},
        {"12z", std::nullopt},
        {"0x12g", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"0x-1", std::nullopt},
        {"0x+1", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"1\n2", std::nullopt},
        {"1e3", std::nullopt},
        {"0o17", std::nullopt},
        {"0b1", std::nullopt},
        {"0x0x1", std::nullopt},
        {"4294967296", std::nullopt},
        {"0004294967296", std::nullopt},
        {"99999999999", std::nullopt},
        {"0x100000000", std::nullopt},
        {"0x000000100000000", std::nullopt},
        {"0x1FFFFFFFF", std::nullopt},
        {"18446744073709551617", std::nullopt},
        {"0x10000000000000001", std::nullopt},
    };
    // printable() escapes the line break in the 1\n2 row, which keeps the failure message on one
    // line.
    for (const IdCase& c : cases)
        EXPECT_EQ(parse_window_id(c.text), c.id) << '"' << printable(c.text) << '"';
}

}  // namespace
}  // namespace velk::cli
