// Command-line parsing: long options, each with its value in the next argument
// or after '='; numbers are read by the command lines' common parser.
#include "options.h"

#include <optional>
#include <set>

#include "errors.h"
#include "numbers.h"
#include "printable.h"

namespace velk::render {

namespace {

// The limits and defaults here are plain text, not built from kMaxSide, kMaxImages, kMaxScale or
// the defaults in Options, so a change to one of those needs the same change here. In the
// 1920x1080 example the histogram alone is 1920 x 1080 x 3 x 3 cells of 8 bytes, about 142 of the
// 211 MiB.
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
    "  --view V        fit: frame each flame by its own points (default); saver: the\n"
    "                  screen saver's view, whole; square pixels either way\n"
    "  --threads N     1 to 256 (default: one per core); the images do not depend on it\n"
    "  --max-memory M  refuse a render that needs more than M MiB (default 4096); the\n"
    "                  refusal says what the size needs, part by part. Mostly its\n"
    "                  histogram: WIDTH x HEIGHT x N x N cells of 8 bytes, and 1 byte\n"
    "                  a cell for each thread's waiting hits; then 8 MiB and a few\n"
    "                  rows a thread, and 4 bytes a pixel for the image (twice when\n"
    "                  writing more than one). With --supersample 3 on two threads\n"
    "                  one image needs 211 MiB at 1920x1080 and 781 MiB at 3840x2160.\n"
    "\n"
    "The seed used is printed on standard error. Exit status: 0 on success,\n"
    "1 if an output cannot be written or memory runs out, 2 for a bad command line.\n";

// Both bounds must be non-negative: they are cast to unsigned 64-bit, where a negative one would
// turn huge. The cast back cannot overflow, since an accepted value is at most high.
std::optional<std::int32_t> parse_ranged(const std::string& text, std::int32_t low, std::int32_t high)
{
    const auto value = cli::parse_whole(text, static_cast<std::uint64_t>(low), static_cast<std::uint64_t>(high));
    if (!value)
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

// Walks the arguments once; the first fault stops it.
class Parser {
public:
    // Keeps a reference, so args must outlive the parser.
    explicit Parser(const std::vector<std::string>& args) : args_(args) {}

    // Options that conflict are looked for only once every argument has parsed, so a bad argument
    // is reported first. On an error the options come back half filled, and the caller must test
    // error before using them.
    ParseResult run()
    {
        // next_ moves past the option before take sees it, so it already points at a possible
        // value.
        while (error_.empty() && next_ < args_.size())
            take(args_[next_++]);
        if (error_.empty())
            check_combination();
        return {options_, error_};
    }

private:
    void take(const std::string& arg)
    {
        // Refuses plain words, single-dash options and a bare "--".
        if (arg.rfind("--", 0) != 0 || arg.size() == 2) {
            error_ = "unexpected argument " + cli::quoted(arg) + " (see --help)";
            return;
        }
        std::string name = arg;
        std::optional<std::string> inline_value;
        // Only the first '=' splits: "--out=a=b" gives the value "a=b". "--out=" gives an empty
        // value, which is not the same as none.
        if (auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            inline_value = arg.substr(eq + 1);
        }
        take_option(name, inline_value);
    }

    void take_option(const std::string& name, const std::optional<std::string>& inline_value)
    {
        // Takes no value, so it is handled before the valued options and never enters seen_; its
        // own flag shows a repeat.
        if (name == "--transparent") {
            if (inline_value)
                error_ = "--transparent takes no value";
            else if (options_.quality.settings.transparent)
                error_ = "--transparent given twice";
            else
                options_.quality.settings.transparent = true;
            return;
        }
        // Help may be repeated and does not stop the walk: a bad argument after it is still an
        // error.
        if (name == "--help") {
            if (inline_value)
                error_ = "--help takes no value";
            else
                options_.mode = Mode::help;
            return;
        }
        // An empty expectation is what marks a name as unknown, so a new valued option needs its
        // text there as well as a branch in store.
        const std::string wants = expectation(name);
        if (wants.empty()) {
            error_ = "unknown option " + cli::quoted(name) + " (see --help)";
            return;
        }
        // The name is recorded without its value, so "--seed=1 --seed 2" counts as a repeat.
        if (!seen_.insert(name).second) {
            error_ = name + " given twice";
            return;
        }
        std::optional<std::string> value = inline_value;
        // Only --quality may go without a value: in "--quality --size 640x480" it takes the
        // default and --size is left for the next round.
        if (!value && name == "--quality" && (next_ == args_.size() || args_[next_].rfind("--", 0) == 0))
            value = std::to_string(kDefaultSamplesPerPixel); // --quality alone: the default
        // Any other option takes the next argument whatever it looks like, even one that starts
        // with "--".
        if (!value && next_ < args_.size())
            value = args_[next_++];
        if (!value) {
            error_ = cli::missing_value(name, wants);
            return;
        }
        if (!store(name, *value))
            error_ = cli::bad_value(name, wants, *value);
    }

    // What each valued option takes, as the error messages say it, or "".
    static std::string expectation(const std::string& name)
    {
        if (name == "--seed")
            return cli::whole_range("an integer", 0, 0xFFFFFFFFu);
        if (name == "--size")
            return cli::whole_range("WIDTHxHEIGHT, each", 1, kMaxSide) + " (e.g. 1920x1080)";
        if (name == "--images")
            return cli::whole_range("a count", 1, kMaxImages);
        // An index, so it ends one below the largest count.
        if (name == "--first")
            return cli::whole_range("an image index", 0, kMaxImages - 1);
        if (name == "--out")
            return "a directory";
        if (name == "--palettes")
            return "a file name";
        if (name == "--scale")
            return cli::whole_range("an integer", 1, kMaxScale);
        return quality_expectation(name);
    }

    // Returns false for a bad value, and take_option words the message. The ranges here must match
    // those in expectation, which that message quotes.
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
        // Moves on from render only, so an earlier --help or --palettes keeps its mode.
        if (name == "--quality" && options_.mode == Mode::render)
            options_.mode = Mode::quality;
        if (!quality_expectation(name).empty())
            return store_quality_option(name, value, options_.quality);
        // Only --out and --palettes get this far. Refusing an empty value lets check_combination
        // read an empty palettes_file as "not given".
        if (value.empty())
            return false;
        if (name == "--out") {
            options_.out_dir = value;
        } else {
            options_.palettes_file = value;
            // Replaces quality as well as render, but help wins in either order.
            if (options_.mode != Mode::help)
                options_.mode = Mode::palettes;
        }
        return true;
    }

    // Seeds use the full unsigned 32-bit range, too wide for parse_ranged. seed_given tells a seed
    // of 0 from no seed.
    bool store_seed(const std::string& value)
    {
        const auto seed = cli::parse_whole(value, 0, 0xFFFFFFFFu);
        if (!seed)
            return false;
        options_.seed = static_cast<std::uint32_t>(*seed);
        options_.seed_given = true;
        return true;
    }

    bool store_size(const std::string& value)
    {
        // Splits at the first lower-case 'x': "640x480" gives 640 and 480. Neither side is stored
        // until both have parsed.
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

    // On failure out keeps its former value.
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
        // Help prints its text whatever else was given, so conflicts do not matter.
        if (options_.mode == Mode::help)
            return;
        bool palettes = !options_.palettes_file.empty();
        // Looks at what was given, not at the values, so "--images 1" is refused too although 1 is
        // the default.
        for (const char* name : {"--seed", "--size", "--images", "--first", "--out"}) {
            if (palettes && seen_.count(name)) {
                error_ = std::string(name) + " does not go with --palettes";
                return;
            }
        }
        if (!palettes && seen_.count("--scale"))
            error_ = "--scale goes only with --palettes";
        // Images are numbered from 0, so with --images 3 the highest --first is 2, and --first 1
        // needs --images of at least 2. With --palettes both still hold their defaults, 0 and 1,
        // and pass.
        if (options_.first >= options_.images)
            error_ = "--first " + std::to_string(options_.first) + " leaves nothing to write: it must be below --images ("
                     + std::to_string(options_.images) + ")";
        // The quality rules come last and never replace an earlier message. transparent is passed
        // separately because seen_ does not hold it.
        if (error_.empty())
            error_ = quality_combination_error(seen_, options_.quality.settings.transparent, palettes);
    }

    const std::vector<std::string>& args_;
    // The first argument not yet read; both run and take_option advance it.
    std::size_t next_ = 0;
    Options options_;
    // Empty while all is well; once set, it ends the loop in run.
    std::string error_;
    std::set<std::string> seen_;   // the valued options given so far
};

}  // namespace

ParseResult parse_options(const std::vector<std::string>& args)
{
    // A new parser for each call, so nothing carries over from one to the next.
    return Parser(args).run();
}

const char* usage_text()
{
    return kUsage;
}

}  // namespace velk::render
