// Values as the error lines show them: valid UTF-8 kept, control bytes and
// bytes that are not UTF-8 escaped, cut after a number of characters.
#include <gtest/gtest.h>

#include <string>

#include "errors.h"
#include "printable.h"

namespace velk::cli {
namespace {

// Checks printable() against a table of text, character limit and expected output, then the
// error-line builders against complete messages. A limit of npos means no cut. Results are
// compared byte for byte, so an expected escape is a literal backslash followed by its letters.
// The bad_value() checks show the same escaping and a cut at 60 characters applied to the quoted
// value.
struct ShownCase {
    std::string text;
    std::size_t most;
    std::string shown;
};

TEST(CliPrintable, EscapesWhatATerminalWouldActOnAndCuts)
{
    const std::string sixty(60, 'a');
    // The limit counts characters of the input, not bytes or output width: after 59 letters, \x01
    // is the sixtieth and its four-character escape still appears whole, and a two-byte letter
    // also counts as one. The dots come on top of the limit, and only if something was dropped.
    const ShownCase cases[] = {
        {"", std::string::npos, ""},
        {"0x1f abc~ \"quoted\" 'single'", std::string::npos, "0x1f abc~ \"quoted\" 'single'"},
        {"back\\slash", std::string::npos, "back\\\\slash"},
        {"1\n2\t3\r", std::string::npos, "1\\n2\\t3\\r"},
        {"\x1b[2J\x7f\x01", std::string::npos, "\\x1b[2J\\x7f\\x01"},
        {std::string("a\0b", 3), std::string::npos, "a\\x00b"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\xa5", std::string::npos, "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\xa5"},
        {"\xc3", std::string::npos, "\\xc3"},                 // cut short
        {"\xe2\x82", std::string::npos, "\\xe2\\x82"},
        {"\xc0\xaf", std::string::npos, "\\xc0\\xaf"},        // overlong
        {"\xed\xa0\x80", std::string::npos, "\\xed\\xa0\\x80"}, // a surrogate
        {"\xc2\x9b", std::string::npos, "\\xc2\\x9b"},        // a C1 control
        {"\xf4\x90\x80\x80", std::string::npos, "\\xf4\\x90\\x80\\x80"}, // past U+10FFFF
        {"\xff\xfe", std::string::npos, "\\xff\\xfe"},
        {sixty, 60, sixty},
        {sixty + "b", 60, sixty + "..."},
        {std::string(59, 'a') + "\x01\x02", 60, std::string(59, 'a') + "\\x01..."},
        {std::string(59, 'a') + "\xc3\xa9\xc3\xa9", 60, std::string(59, 'a') + "\xc3\xa9..."},
    };
    for (const ShownCase& c : cases)
        EXPECT_EQ(printable(c.text, c.most), c.shown) << c.shown;
}

TEST(CliErrors, OneLineNamingTheOptionAndWhatItTakes)
{
    EXPECT_EQ(bad_value("--hold", "whole seconds 0 to 3600", "2.5"), "--hold takes whole seconds 0 to 3600, not '2.5'");
    // The cut after 60 of the 70 digits also drops the newline, so no escape shows.
    EXPECT_EQ(bad_value("--seed", "an integer", std::string(70, '7') + "\n"),
              "--seed takes an integer, not '" + std::string(60, '7') + "...'");
    // \a is byte 7, which gets the hex form, unlike newline, tab and carriage return.
    EXPECT_EQ(bad_value("--seed", "an integer", "\x1b]0;x\a"), "--seed takes an integer, not '\\x1b]0;x\\x07'");
    EXPECT_EQ(missing_value("--seed", "an integer"), "--seed needs a value: an integer");
    // The comma comes from the caller's text; only a space and the range are appended.
    EXPECT_EQ(whole_range("samples per pixel,", 1, 100000), "samples per pixel, 1 to 100000");
    EXPECT_EQ(whole_range("an integer", 0, 4294967295u), "an integer 0 to 4294967295");
    // Bounds print without padding zeros: 0.1, not 0.100000.
    EXPECT_EQ(decimal_range("a number", 0.1, 10), "a number 0.1 to 10");
    EXPECT_EQ(decimal_range("a number", 0.01, 100), "a number 0.01 to 100");
    EXPECT_EQ(decimal_range("a number", 0, 1), "a number 0 to 1");
}

}  // namespace
}  // namespace velk::cli
