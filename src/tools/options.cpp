// Command-line parsing: long options, each with its value in the next argument
// or after '='; numbers are plain decimal digits, checked against their range.
#include "options.h"

#include <optional>
#include <set>

namespace velk::render {

namespace {

constexpr const char* kUsage =
    "Usage: velkflame-render [OPTION]...\n"
    "Render the Velk Flame screen saver's sequence of images headless, as PNG files.\n"
    "\n"
    "  --seed N        the generator's seed, 0 to 4294967295\n"
    "                  (default: the current calendar time in seconds)\n"
    "  --size WxH      the screen size in pixels, each side 1 to 16384 (default 1920x1080)\n"
    "  --images K      how many images to write, from image 0, 1 to 100000 (default 1)\n"
    "  --first F       write only images F to K-1: the ones before are drawn to keep\n"
    "                  the sequence, but not written (default 0)\n"
    "  --out DIR       where to write flame-000.png, flame-001.png, ...\n"
    "                  (default the current directory; created if missing)\n"
    "  --palettes FILE instead of rendering, write the palette table as a PNG,\n"
    "                  256 wide and 12 high (row = palette, column = entry)\n"
    "  --scale S       with --palettes: draw each cell as an S x S block, 1 to 16\n"
    "  --help          print this text\n"
    "\n"
    "Smooth images (accumulated, tone-mapped) of the same flames:\n"
    "  --quality [Q]   Q samples per pixel, 1 to 100000 (default 100)\n"
    "  --supersample N histogram cells per pixel along each side, 1 to 8 (default 3)\n"
    "  --gamma G       0.1 to 10 (default 2.5)\n"
    "  --brightness B  0.01 to 100 (default 1)\n"
    "  --vibrancy V    0 to 1: 1 keeps colours saturated, 0 applies gamma per channel\n"
    "                  (default 1)\n"
    "  --transparent   write RGBA, alpha from the density, instead of RGB on black\n"
    "  --threads N     1 to 256 (default: one per core); the images do not depend on it\n"
    "  --max-memory M  refuse a render that needs more than M MiB (default 4096)\n"
    "                  A render on two threads needs about 367 MiB at 1920x1080 and\n"
    "                  1405 MiB at 3840x2160 with --supersample 3 (187 and 689 MiB\n"
    "                  with 2), mostly its histogram: WIDTH x HEIGHT x N x N cells of\n"
    "                  16 bytes, and 1 byte a cell for each thread's waiting hits.\n"
    "\n"
    "The seed used is printed on standard error. Exit status: 0 on success,\n"
    "1 if an output cannot be written or memory runs out, 2 for a bad command line.\n";

// A bad value is echoed only this far, so that an error stays one short line.
constexpr std::size_t kShownCharacters = 60;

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
    const auto byte = [&](std::size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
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

// value with control characters and bytes that are not UTF-8 escaped, cut
// after limit characters; cut tells whether anything was left out.
std::string escaped_text(const std::string& value, std::size_t limit, bool& cut)
{
    std::string shown;
    std::size_t at = 0;
    for (std::size_t count = 0; at < value.size() && count < limit; count++) {
        const auto c = static_cast<unsigned char>(value[at]);
        const std::size_t length = c < 0x80 ? 1 : utf8_length(value, at);
        if (c < 0x20 || c == 0x7f || c == '\\' || length == 0) {
            shown += escaped(c);
            at++;
        } else {
            shown.append(value, at, length);
            at += length;
        }
    }
    cut = at < value.size();
    return shown;
}

// The value between quotes for an error line, escaped and cut after
// kShownCharacters characters.
std::string quoted(const std::string& value)
{
    bool cut = false;
    const std::string shown = escaped_text(value, kShownCharacters, cut);
    return "'" + shown + (cut ? "...'" : "'");
}

// The digits of a whole number up to max, or nothing.
std::optional<std::uint64_t> parse_number(const std::string& text, std::uint64_t max)
{
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > max)
            return std::nullopt;
    }
    return value;
}

std::optional<std::int32_t> parse_ranged(const std::string& text, std::int32_t low, std::int32_t high)
{
    auto value = parse_number(text, static_cast<std::uint64_t>(high));
    if (!value || *value < static_cast<std::uint64_t>(low))
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

// Walks the arguments once; the first fault stops it.
class Parser {
public:
    explicit Parser(const std::vector<std::string>& args) : args_(args) {}

    ParseResult run()
    {
        while (error_.empty() && next_ < args_.size())
            take(args_[next_++]);
        if (error_.empty())
            check_combination();
        return {options_, error_};
    }

private:
    void take(const std::string& arg)
    {
        if (arg.rfind("--", 0) != 0 || arg.size() == 2) {
            error_ = "unexpected argument " + quoted(arg) + " (see --help)";
            return;
        }
        std::string name = arg;
        std::optional<std::string> inline_value;
        if (auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            inline_value = arg.substr(eq + 1);
        }
        take_option(name, inline_value);
    }

    void take_option(const std::string& name, const std::optional<std::string>& inline_value)
    {
        if (name == "--transparent") {
            if (inline_value)
                error_ = "--transparent takes no value";
            else if (options_.quality.transparent)
                error_ = "--transparent given twice";
            else
                options_.quality.transparent = true;
            return;
        }
        if (name == "--help") {
            if (inline_value)
                error_ = "--help takes no value";
            else
                options_.mode = Mode::help;
            return;
        }
        const char* wants = expectation(name);
        if (!wants) {
            error_ = "unknown option " + quoted(name) + " (see --help)";
            return;
        }
        if (!seen_.insert(name).second) {
            error_ = name + " given twice";
            return;
        }
        std::optional<std::string> value = inline_value;
        if (!value && name == "--quality" && (next_ == args_.size() || args_[next_].rfind("--", 0) == 0))
            value = std::to_string(kDefaultQuality); // --quality alone: the default budget
        if (!value && next_ < args_.size())
            value = args_[next_++];
        if (!value) {
            error_ = name + " needs a value: " + wants;
            return;
        }
        if (!store(name, *value))
            error_ = name + " takes " + wants + ", not " + quoted(*value);
    }

    // What each valued option takes, as the error messages say it.
    static const char* expectation(const std::string& name)
    {
        if (name == "--seed")
            return "an integer 0 to 4294967295";
        if (name == "--size")
            return "WIDTHxHEIGHT, each 1 to 16384 (e.g. 1920x1080)";
        if (name == "--images")
            return "a count 1 to 100000";
        if (name == "--first")
            return "an image index 0 to 99999";
        if (name == "--out")
            return "a directory";
        if (name == "--palettes")
            return "a file name";
        if (name == "--scale")
            return "an integer 1 to 16";
        return quality_expectation(name);
    }

    bool store(const std::string& name, const std::string& value)
    {
        if (name == "--seed")
            return store_seed(value);
        if (name == "--size")
            return store_size(value);
        if (name == "--images")
            return store_ranged(value, 1, kMaxImages, options_.images);
        if (name == "--first")
            return store_ranged(value, 0, kMaxImages - 1, options_.first);
        if (name == "--scale")
            return store_ranged(value, 1, kMaxScale, options_.scale);
        if (quality_expectation(name))
            return store_quality_option(name, value, options_.quality);
        if (value.empty())
            return false;
        if (name == "--out") {
            options_.out_dir = value;
        } else {
            options_.palettes_file = value;
            if (options_.mode != Mode::help)
                options_.mode = Mode::palettes;
        }
        return true;
    }

    bool store_seed(const std::string& value)
    {
        auto seed = parse_number(value, 0xFFFFFFFFu);
        if (!seed)
            return false;
        options_.seed = static_cast<std::uint32_t>(*seed);
        options_.seed_given = true;
        return true;
    }

    bool store_size(const std::string& value)
    {
        auto cross = value.find('x');
        if (cross == std::string::npos)
            return false;
        auto width = parse_ranged(value.substr(0, cross), 1, kMaxSide);
        auto height = parse_ranged(value.substr(cross + 1), 1, kMaxSide);
        if (!width || !height)
            return false;
        options_.width = *width;
        options_.height = *height;
        return true;
    }

    static bool store_ranged(const std::string& value, std::int32_t low, std::int32_t high, std::int32_t& out)
    {
        auto number = parse_ranged(value, low, high);
        if (number)
            out = *number;
        return number.has_value();
    }

    // --palettes writes one file and renders nothing: the rendering options
    // would be silently ignored, so they are refused; --scale needs --palettes.
    void check_combination()
    {
        if (options_.mode == Mode::help)
            return;
        bool palettes = !options_.palettes_file.empty();
        for (const char* name : {"--seed", "--size", "--images", "--first", "--out"}) {
            if (palettes && seen_.count(name)) {
                error_ = std::string(name) + " does not go with --palettes";
                return;
            }
        }
        if (!palettes && seen_.count("--scale"))
            error_ = "--scale goes only with --palettes";
        if (options_.first >= options_.images)
            error_ = "--first " + std::to_string(options_.first) + " leaves nothing to write: it must be below --images ("
                     + std::to_string(options_.images) + ")";
        if (error_.empty())
            error_ = quality_combination_error(seen_, options_.quality.transparent, palettes);
    }

    const std::vector<std::string>& args_;
    std::size_t next_ = 0;
    Options options_;
    std::string error_;
    std::set<std::string> seen_;   // the valued options given so far
};

}  // namespace

std::string printable(const std::string& text)
{
    bool cut = false;
    return escaped_text(text, std::string::npos, cut);
}

ParseResult parse_options(const std::vector<std::string>& args)
{
    return Parser(args).run();
}

const char* usage_text()
{
    return kUsage;
}

}  // namespace velk::render
