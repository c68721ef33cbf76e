// Escaping for messages: valid UTF-8 passes, everything else is escaped.
#include "printable.h"

namespace velk::cli {

namespace {

// The lead bytes of well-formed UTF-8: how long the sequence is and the range
// of its second byte (later bytes are always 0x80 to 0xBF).
struct Lead {
    unsigned first, last;
    std::size_t length;
    unsigned low, high;
};
constexpr Lead kLeads[] = {
    {0xC2, 0xC2, 2, 0xA0, 0xBF},   // C1 controls, U+0080 to U+009F, are left out
    {0xC3, 0xDF, 2, 0x80, 0xBF},
    {0xE0, 0xE0, 3, 0xA0, 0xBF},   // no overlong forms
    {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F},   // no surrogates
    {0xEE, 0xEF, 3, 0x80, 0xBF},
    {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF},
    {0xF4, 0xF4, 4, 0x80, 0x8F},   // nothing past U+10FFFF
};

// The length of the printable multi-byte UTF-8 character at text[at], or 0.
std::size_t utf8_length(const std::string& text, std::size_t at)
{
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    for (const Lead& lead : kLeads) {
        if (byte(0) < lead.first || byte(0) > lead.last)
            continue;
        if (byte(1) < lead.low || byte(1) > lead.high)
            return 0;
        for (std::size_t i = 2; i < lead.length; i++)
            if (byte(i) < 0x80 || byte(i) > 0xBF)
                return 0;
        return lead.length;
    }
    return 0;
}

// One byte that cannot be shown as it is: \n, \t, \r, \\ or \xNN.
std::string escaped(unsigned char c)
{
    if (c == '\n')
        return "\\n";
    if (c == '\t')
        return "\\t";
    if (c == '\r')
        return "\\r";
    if (c == '\\')
        return "\\\\";
    const char* digits = "0123456789abcdef";
    return std::string("\\x") + digits[c >> 4] + digits[c & 15];
}

}  // namespace

std::string printable(const std::string& text, std::size_t most)
{
    std::string shown;
    std::size_t at = 0;
    for (std::size_t count = 0; at < text.size() && count < most; count++) {
        const auto c = static_cast<unsigned char>(text[at]);
        const std::size_t length = c < 0x80 ? 1 : utf8_length(text, at);
        if (c < 0x20 || c == 0x7f || c == '\\' || length == 0) {
            shown += escaped(c);
            at++;
        } else {
            shown.append(text, at, length);
            at += length;
        }
    }
    return at < text.size() ? shown + "..." : shown;
}

std::string quoted(const std::string& value)
{
    return "'" + printable(value, kShownCharacters) + "'";
}

}  // namespace velk::cli
