// Text from the command line or the environment as it may go into a
// message: one line, nothing a terminal would act on.
#pragma once

#include <cstddef>
#include <string>

namespace velk::cli {

// A bad value is shown this many characters at most, so that its error stays
// one short line.
constexpr std::size_t kShownCharacters = 60;

// text with control characters, backslashes and bytes that are not
// printable UTF-8 escaped (\n, \t, \r, \\, \x1b, ...), cut after `most`
// characters (an escape counts as one) with "..." if anything is left out.
std::string printable(const std::string& text, std::size_t most = std::string::npos);

// A value as an error line quotes it: printable, cut after kShownCharacters,
// between single quotes.
std::string quoted(const std::string& value);

}  // namespace velk::cli
