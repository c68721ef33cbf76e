// velkflame-render's command line, and the names it gives its files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "options.h"
#include "outputs.h"
#include "progress.h"

namespace velk::render {
namespace {

// A command line as the program gets it, without the program's name, and the options it must parse
// to.
struct Good {
    std::vector<std::string> args;
    Options expected;
};

// Starts from default Options, so a case states just what its command line changes and the
// comparison also shows that the other compared fields kept their defaults. The plain function
// pointer takes lambdas without captures.
Options with(void (*change)(Options&))
{
    Options options;
    change(options);
    return options;
}

TEST(RenderOptions, AcceptsGoodCommandLines)
{
    // The largest accepted values stand here: seed 4294967295 (2^32 - 1), a side of 16384, 100000
    // images, scale 16. The last image may be picked with --first (4 of 5, counted from 0). A
    // given seed is recorded even when it is 0, while --first=0 leaves the options as if it had
    // not been given. The zero-padded 1920x1080 case expects no change of size because that is the
    // default.
    const Good cases[] = {
        {{}, Options{}},
        {{"--seed", "0"}, with([](Options& o) { o.seed_given = true; o.seed = 0; })},
        {{"--seed", "4294967295"}, with([](Options& o) { o.seed_given = true; o.seed = 4294967295u; })},
        {{"--seed=0042"}, with([](Options& o) { o.seed_given = true; o.seed = 42; })},
        {{"--size", "1x16384"}, with([](Options& o) { o.width = 1; o.height = 16384; })},
        {{"--size=640x480", "--images", "100000"},
         with([](Options& o) { o.width = 640; o.height = 480; o.images = 100000; })},
        {{"--out", "a/b", "--images", "3", "--seed", "7"},
         with([](Options& o) { o.out_dir = "a/b"; o.images = 3; o.seed_given = true; o.seed = 7; })},
        {{"--palettes", "p.png"}, with([](Options& o) { o.mode = Mode::palettes; o.palettes_file = "p.png"; })},
        {{"--scale", "16", "--palettes", "p.png"},
         with([](Options& o) { o.mode = Mode::palettes; o.palettes_file = "p.png"; o.scale = 16; })},
        {{"--seed", "1", "--help"}, with([](Options& o) { o.mode = Mode::help; o.seed_given = true; o.seed = 1; })},
        {{"--images", "5", "--first", "4"}, with([](Options& o) { o.images = 5; o.first = 4; })},
        {{"--first=0"}, Options{}},
        // leading zeros mean nothing, however many
        {{"--images", "000000000100", "--size", "0000000001920x0000000001080"},
         with([](Options& o) { o.images = 100; })},
        {{"--seed", std::string(200, '0') + "7"}, with([](Options& o) { o.seed_given = true; o.seed = 7; })},
    };
    for (const Good& c : cases) {
        std::string line = ::testing::PrintToString(c.args);
        ParseResult result = parse_options(c.args);
        // Ends the whole test at the first refused line, since its options would mean nothing; the
        // checks below carry on after a mismatch.
        ASSERT_EQ(result.error, "") << line;
        const Options& got = result.options;
        // The fields are compared one by one: a field added to Options is checked here only once
        // it has a line of its own.
        EXPECT_EQ(got.mode, c.expected.mode) << line;
        EXPECT_EQ(got.seed_given, c.expected.seed_given) << line;
        EXPECT_EQ(got.seed, c.expected.seed) << line;
        EXPECT_EQ(got.width, c.expected.width) << line;
        EXPECT_EQ(got.height, c.expected.height) << line;
        EXPECT_EQ(got.images, c.expected.images) << line;
        EXPECT_EQ(got.first, c.expected.first) << line;
        EXPECT_EQ(got.out_dir, c.expected.out_dir) << line;
        EXPECT_EQ(got.palettes_file, c.expected.palettes_file) << line;
        EXPECT_EQ(got.scale, c.expected.scale) << line;
    }
}

// Each bad line is refused with a message that names the option at fault.
TEST(RenderOptions, RefusesBadCommandLinesNamingTheOption)
{
    // Several cases sit one past a limit: 4294967296, 16385, 100001, 17. --first must stay below
    // the number of images, so 3 of 3 is refused. With --palettes, --first is refused for being
    // there at all, since its value 0 is accepted elsewhere. An option given twice is an error;
    // the last one does not win.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--size", "0x10"}, "--size"},
        {{"--size", "1920"}, "--size"},
        {{"--size", "99999x99999"}, "--size"},
        {{"--size", "16385x1"}, "--size"},
        {{"--size", "640x"}, "--size"},
        {{"--size", "x480"}, "--size"},
        {{"--size", "640x480x2"}, "--size"},
        {{"--size", " 640x480"}, "--size"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--seed", "99999999999999999999999"}, "--seed"},
        {{"--seed", "+5"}, "--seed"},
        {{"--seed", "0x10"}, "--seed"},
        {{"--seed", ""}, "--seed"},
        {{"--seed"}, "--seed"},
        {{"--seed", "1", "--seed", "2"}, "--seed"},
        {{"--images", "0"}, "--images"},
        {{"--images", "100001"}, "--images"},
        {{"--images", "1.5"}, "--images"},
        {{"--out"}, "--out"},
        {{"--out="}, "--out"},
        {{"--palettes"}, "--palettes"},
        {{"--scale", "2"}, "--scale"},
        {{"--palettes", "p.png", "--scale", "0"}, "--scale"},
        {{"--palettes", "p.png", "--scale", "17"}, "--scale"},
        {{"--palettes", "p.png", "--size", "8x8"}, "--size"},
        {{"--palettes", "p.png", "--images", "2"}, "--images"},
        {{"--first", "1"}, "--first"},
        {{"--images", "3", "--first", "3"}, "--first"},
        {{"--first", "-1", "--images", "3"}, "--first"},
        {{"--palettes", "p.png", "--first", "0"}, "--first"},
        {{"--frobnicate"}, "--frobnicate"},
        {{"-s", "5"}, "-s"},
        {{"--seed", "5", "extra"}, "extra"},
        {{"--"}, "--"},
        {{"--help=yes"}, "--help"},
    };
    for (const auto& [args, option] : cases) {
        ParseResult result = parse_options(args);
        // Only the option's name is looked for, so the wording may change freely. A line that is
        // wrongly accepted fails here too, as its empty error holds no name.
        EXPECT_NE(result.error.find(option), std::string::npos)
            << ::testing::PrintToString(args) << " gave: " << result.error;
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
    }
}

// A bad value is echoed short and on one line: control characters and bytes
// that are not UTF-8 escaped, valid UTF-8 kept, anything past 60 characters cut.
TEST(RenderOptions, EchoesABadValueShortAndOnOneLine)
{
    // 128 KiB of digits, so that a message that echoed the value whole would be far over the size
    // limit below.
    const std::string long_value(131072, '7');
    // The invalid UTF-8 covers stray bytes, sequences cut short, an overlong form (c0 af) and a
    // surrogate (ed a0 80). c2 9b is well formed but encodes a control character, so it is escaped
    // too. The cut counts characters before escaping, not bytes: 59 sevens and one two-byte
    // character make 60, and "--bad" with its newline takes 6, leaving 54 sevens.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--seed", "1\n2"}, "not '1\\n2'"},
        {{"--seed", "\t\r\x1b[2J\x7f"}, "not '\\t\\r\\x1b[2J\\x7f'"},
        {{"--size", "\xff\xfe x"}, "not '\\xff\\xfe x'"},
        {{"--size", "\xc3"}, "not '\\xc3'"},
        {{"--size", "\xe2\x82"}, "not '\\xe2\\x82'"},
        {{"--size", "\xc0\xaf"}, "not '\\xc0\\xaf'"},
        {{"--size", "\xed\xa0\x80"}, "not '\\xed\\xa0\\x80'"},
        {{"--size", "\xc2\x9b"}, "not '\\xc2\\x9b'"},
        {{"--size", "back\\slash"}, "not 'back\\\\slash'"},
        {{"--size", "caf\xc3\xa9 \xe2\x82\xac"}, "not 'caf\xc3\xa9 \xe2\x82\xac'"},
        {{"--seed", long_value}, "not '" + std::string(60, '7') + "...'"},
        {{"--seed", std::string(59, '7') + "\xc3\xa9\xc3\xa9"}, "not '" + std::string(59, '7') + "\xc3\xa9...'"},
        {{"--bad\n" + long_value}, "unknown option '--bad\\n" + std::string(54, '7') + "...'"},
        {{"--seed", "1", "\n"}, "unexpected argument '\\n'"},
    };
    for (const auto& [args, part] : cases) {
        ParseResult result = parse_options(args);
        EXPECT_NE(result.error.find(part), std::string::npos) << "got: " << result.error;
        // The bound suits these cases, not every input: 60 characters that each become four, such
        // as \x1b, would fill 240 on their own.
        EXPECT_LT(result.error.size(), 200u) << result.error;
        // The cast matters where char is signed: the bytes of UTF-8 text that is kept would be
        // negative and count as control characters.
        EXPECT_TRUE(std::none_of(result.error.begin(), result.error.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
            << result.error;
    }
}

TEST(RenderOutputs, ImageNamesHaveEnoughDigitsForTheLastImage)
{
    // The width follows the last index, total - 1, with at least three digits: 1000 images end at
    // 999 and need three, 1001 end at 1000 and need four. Every image of a run thus gets a name of
    // the same length.
    const std::tuple<std::int32_t, std::int32_t, const char*> cases[] = {
        {0, 1, "flame-000.png"},       {7, 10, "flame-007.png"},       {999, 1000, "flame-999.png"},
        {0, 1001, "flame-0000.png"},   {1000, 1001, "flame-1000.png"}, {5, 100000, "flame-00005.png"},
        {99999, 100000, "flame-99999.png"},
    };
    for (const auto& [index, total, name] : cases)
        EXPECT_EQ(image_file_name(index, total), name) << index << " of " << total;
}

TEST(RenderProgress, EstimatesTheTimeLeftFromTheImagesDone)
{
    // 1.5 s for 3 images is 0.5 s each, so the 7 to come take 3.5 s. After the last image no
    // estimate is shown.
    EXPECT_EQ(progress_line(3, 10, 1.5), "image 3 of 10, 1.5 s elapsed, about 3.5 s left");
    EXPECT_EQ(progress_line(10, 10, 2.0), "image 10 of 10, 2 s elapsed");
    EXPECT_EQ(format_duration(0.0451), "0.0451 s");
    // Seconds are cut, not rounded: 125.7 s is 2 min and 5.7 s, shown as 05. From an hour on they
    // are dropped, so 3725 s loses its last 5.
    EXPECT_EQ(format_duration(125.7), "2 min 05 s");
    EXPECT_EQ(format_duration(3725.0), "1 h 02 min");
}

// The images before --first show as skipped, and their time apart from the
// written images' time; the total counts the set-up too.
TEST(RenderProgress, ShowsTheSkippedImagesAndTimesThemApart)
{
    EXPECT_EQ(skipping_line(3, 10, 1.5), "skipping image 3 of 10 (drawn, not written), 1.5 s elapsed, about 3.5 s left");
    // The total is 0.5 + 2 + 3 = 5.5 s, but the time per image is the 3 s of the written images
    // over their count, 3. With no skipped images, as in the next case, their part is left out.
    EXPECT_EQ(times_text({0.5, 2, 3}, 4, 3), "in 5.5 s (set-up 0.5 s, 4 skipped images 2 s), 1 s per image");
    EXPECT_EQ(times_text({0.25, 0, 1}, 0, 1), "in 1.25 s (set-up 0.25 s), 1 s per image");

    // open_memstream allocates the buffer and sets text and size when the stream is flushed or
    // closed, so they are read only after fclose, and the buffer is freed here.
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&text, &size);
    {
        // Two images to skip and one to write. The inner block ends this object's life before the
        // stream it writes to is closed.
        Progress progress(stream, true, 2, 1, std::chrono::steady_clock::now());
        progress.image_skipped(1);
        progress.image_skipped(2);
        progress.image_done(1);
        progress.finish("wrote 1 image to a\nb");
    }
    std::fclose(stream);
    const std::string shown(text, size);
    std::free(text);
    // Skipped and written images are numbered apart, 2 of 2 and then 1 of 1, and each line starts
    // with a carriage return to overwrite the one before. The times come from the real clock, so
    // the matches stop short of them.
    EXPECT_NE(shown.find("\rskipping image 2 of 2 (drawn, not written), "), std::string::npos) << shown;
    EXPECT_NE(shown.find("\rimage 1 of 1, "), std::string::npos) << shown;
    EXPECT_NE(shown.find("velkflame-render: wrote 1 image to a\\nb in "), std::string::npos) << shown;
    EXPECT_NE(shown.find(", 2 skipped images "), std::string::npos) << shown;
}

}  // namespace
}  // namespace velk::render
