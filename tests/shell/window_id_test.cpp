// The host's window id as XSCREENSAVER_WINDOW gives it (leading zeros are
// padding), and the value as the error line shows it.
#include <gtest/gtest.h>

#include <string>

#include "host_platform.h"

namespace velk {
namespace {

TEST(WindowId, ReadsDecimalAndHexUpTo32Bits)
{
    // Both spellings of the prefix and both cases of the digits pass, and the largest id, 2^32 -
    // 1, is reached in either base. 0000000012 gives 12, not 10: a leading zero does not mean
    // octal.
    const std::pair<const char*, unsigned long> cases[] = {
        {"1", 1},                 {"4194311", 0x400007},    {"4294967295", 0xFFFFFFFF},
        {"0000000012", 12},       {"0x1", 1},               {"0x400007", 0x400007},
        {"0X1f", 0x1F},           {"0xFFFFFFFF", 0xFFFFFFFF}, {"0xffffffff", 0xFFFFFFFF},
        {"0x00000001", 1},
    };
    for (const auto& [text, expected] : cases) {
        unsigned long id = 0;
        EXPECT_TRUE(parse_window_id(text, id)) << text;
        EXPECT_EQ(id, expected) << text;
    }
}

TEST(WindowId, RefusesAnythingElse)
{
    // Signs and surrounding spaces, which strtoul would let through, are refused, and so is zero
    // in any spelling. The last two are 2^64 + 1: a parser that wrapped at 64 bits would take them
    // for id 1.
    const char* const cases[] = {
        "", "0", "0x0", "00", "0x", "x1", "abc", "12z", "0x12g", "-5", "+5", "0x-1", " 5", "5 ", "1\n2",
        "1e3", "0o17", "0b1", "4294967296", "99999999999", "0x100000000", "0x1FFFFFFFF",
        "18446744073709551617", "0x10000000000000001",
    };
    for (const char* text : cases) {
        unsigned long id = 0;
        EXPECT_FALSE(parse_window_id(text, id)) << '"' << printable(text) << '"';
    }
}

// Leading zeros are padding, not digits that push the id past 32 bits.
struct IdCase {
    const char* text;
    bool accepted;
    unsigned long id;
};

constexpr IdCase kPaddedIds[] = {
    {"0x00000000020", true, 0x20},
    {"0x0000000000000000ffffffff", true, 0xFFFFFFFF},
    {"000000000000032", true, 32},
    {"0x0000000000000", false, 0},
    {"00000000000000", false, 0},
    {"0x000000100000000", false, 0},
    {"0004294967296", false, 0},
};

TEST(WindowId, LeadingZerosArePadding)
{
    for (const IdCase& c : kPaddedIds) {
        unsigned long id = 0;
        EXPECT_EQ(parse_window_id(c.text, id), c.accepted) << c.text;
        // Only an accepted text promises a value; what a refusal leaves in id is not pinned here.
        if (c.accepted) {
            EXPECT_EQ(id, c.id) << c.text;
        }
    }
}

TEST(WindowId, PrintableEscapesAndCuts)
{
    const std::string sixty(60, 'a');
    // The cut counts the 60 bytes read, not the characters shown: 59 letters and \x01 give 63
    // characters, and \x02 becomes the dots. An escape is therefore never split. The backslash is
    // escaped too, so a shown \x22 cannot be mistaken for typed text, and a two-byte UTF-8 letter
    // gives two escapes.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"0x1f abc~", "0x1f abc~"},
        {"a\"b\\c", "a\\x22b\\x5Cc"},
        {"1\n2\t\x7f", "1\\x0A2\\x09\\x7F"},
        {"\xC3\xA9", "\\xC3\\xA9"},
        {sixty, sixty},
        {sixty + "b", sixty + "..."},
        {std::string(59, 'a') + "\x01\x02", std::string(59, 'a') + "\\x01..."},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(printable(text.c_str()), shown);
}

}  // namespace
}  // namespace velk
