// velkflame-render end to end: the built program run in scratch directories,
// its PNG files decoded and compared with the engine rendered in-process.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "VelkFlameSS.h"
#include "memory_window.h"
#include "pngread.h"
#include "run.h"

namespace {

using Strings = std::vector<std::string>;

// Runs the command-line renderer on scratch directories and checks its exit code, its output
// streams, the files it leaves and their pixels. run_render() supplies the streams and the exit
// code, and decode() turns a written PNG into packed pixels. word() packs a palette entry into the
// same 0x00RRGGBB form, so table and image compare directly. Expected colours come from the engine
// linked into this test, either from its palette table or from render_in_process(), which works
// through the engine's globals.
std::uint32_t word(const std::uint8_t* rgb)
{
    return std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
}

// A failed read is reported but does not stop the test: the caller gets an empty image, so check
// the size before indexing its pixels.
DecodedPng decode(const std::string& path)
{
    std::string error;
    DecodedPng png = read_png(path, error);
    EXPECT_EQ(error, "") << path;
    return png;
}

// The screen saver's sequence straight from the engine: preset loaded, seeded,
// then each image cleared and drawn in 25 passes. The engine's globals start
// the sequence right only once per process; this is the only test that draws.
std::vector<std::vector<std::uint32_t>> render_in_process(std::int32_t width, std::int32_t height,
                                                          std::uint32_t seed, int images)
{
    velk::MemoryWindow window(width, height);
    velk::xres = width;
    velk::yres = height;
    velk::g_hWnd = &window;
    velk::initialize();
    velk::srand(seed);
    std::vector<std::vector<std::uint32_t>> result;
    for (int i = 0; i < images; i++) {
        window.clear();
        for (std::uint32_t pass = 0; pass < 25; pass++)
            velk::flame(pass);
        // Stores a copy, since the next round clears and redraws the same window.
        result.push_back(window.pixels());
    }
    return result;
}

TEST(RenderProgram, RepeatsItsImagesAndDrawsWhatTheEngineDraws)
{
    TempDir dir;
    const Strings args = {"--seed", "7", "--size", "64x48", "--images", "4"};
    Strings first = args, second = args;
    first.insert(first.end(), {"--out", "a"});
    // Neither "a" nor "b/c" exists yet, so the program must create its output directory, here two
    // levels deep.
    second.insert(second.end(), {"--out", "b/c"});
    RunResult run = run_render(first, dir.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    ASSERT_EQ(run_render(second, dir.path()).exit_code, 0);

    const Strings names = {"flame-000.png", "flame-001.png", "flame-002.png", "flame-003.png"};
    ASSERT_EQ(dir.entries("a"), names);
    ASSERT_EQ(dir.entries("b/c"), names);
    // Size, seed and count repeat the values in args; change them together.
    auto expected = render_in_process(64, 48, 7, 4);
    for (std::size_t i = 0; i < names.size(); i++) {
        const std::string a = dir.path() + "/a/" + names[i];
        EXPECT_EQ(read_file(a), read_file(dir.path() + "/b/c/" + names[i])) << names[i];
        DecodedPng png = decode(a);
        EXPECT_EQ(png.width, 64u);
        EXPECT_EQ(png.height, 48u);
        // The byte comparison above shows only that two runs agree; this one ties them to the
        // engine. Comparing inside EXPECT_TRUE keeps thousands of pixels out of a failure message.
        EXPECT_TRUE(png.pixels == expected[i]) << names[i] << " differs from the engine's image";
    }
    // Not a terminal: the seed, then one summary line.
    EXPECT_EQ(run.err.rfind("velkflame-render: seed 7\nvelkflame-render: wrote 4 images", 0), 0u) << run.err;
    // The prefix check leaves the rest of the summary open; the count rules out a third line, such
    // as progress output.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
}

// --first skips writing, not drawing: the images it writes are the full run's.
TEST(RenderProgram, FirstWritesOnlyTheLaterImagesOfTheSameSequence)
{
    TempDir dir;
    for (const Strings& args : {Strings{"--out", "all"}, Strings{"--out", "late", "--first", "2"}}) {
        Strings line = {"--seed", "7", "--size", "64x48", "--images", "4"};
        line.insert(line.end(), args.begin(), args.end());
        RunResult run = run_render(line, dir.path());
        ASSERT_EQ(run.exit_code, 0) << run.err;
    }
    // Files are numbered by place in the sequence, so a run that skips two images starts at 002,
    // not 000.
    ASSERT_EQ(dir.entries("late"), (Strings{"flame-002.png", "flame-003.png"}));
    for (const char* name : {"flame-002.png", "flame-003.png"})
        EXPECT_EQ(read_file(dir.path() + "/late/" + name), read_file(dir.path() + "/all/" + name)) << name;
}

// Image 0 is the preset, drawn in palette 0 whatever the seed.
TEST(RenderProgram, DrawsImageZeroInPaletteZeroForEverySeed)
{
    // A set is enough: the test asks whether a colour belongs to palette 0, not where it lands.
    const std::set<std::uint32_t> palette0 = [] {
        std::set<std::uint32_t> colours;
        for (const auto& rgb : velk::palette[0])
            colours.insert(word(rgb));
        return colours;
    }();
    // The last seed is 2^32 − 1, the largest accepted; the failure cases below refuse 4294967296.
    for (const char* seed : {"0", "1", "1734220800", "4294967295"}) {
        TempDir dir;
        RunResult run = run_render({"--seed", seed, "--size", "80x60"}, dir.path());
        ASSERT_EQ(run.exit_code, 0) << run.err;
        DecodedPng png = decode(dir.path() + "/flame-000.png");
        // Without this, an image that failed to decode would pass the loop below with no pixels to
        // check.
        ASSERT_EQ(png.pixels.size(), 80u * 60u);
        for (std::uint32_t pixel : png.pixels)
            ASSERT_EQ(palette0.count(pixel), 1u) << "seed " << seed << ": colour " << std::hex << pixel;
    }
}

TEST(RenderProgram, WritesThePaletteTableExactly)
{
    for (int scale : {1, 3}) {
        TempDir dir;
        Strings args = {"--palettes", "strip.png"};
        // Scale 1 is run without the option, which covers the default as well.
        if (scale > 1)
            args.insert(args.end(), {"--scale", std::to_string(scale)});
        RunResult run = run_render(args, dir.path());
        ASSERT_EQ(run.exit_code, 0) << run.err;
        DecodedPng png = decode(dir.path() + "/strip.png");
        ASSERT_EQ(png.width, 256u * scale);
        ASSERT_EQ(png.height, 12u * scale);
        // Each table entry is a square of scale × scale pixels. At scale 3 the strip is 768 × 36,
        // and integer division sends columns 3 to 5 to colour 1 and rows 0 to 2 to palette 0.
        for (std::uint32_t row = 0; row < png.height; row++)
            for (std::uint32_t column = 0; column < png.width; column++)
                ASSERT_EQ(png.pixels[row * png.width + column], word(velk::palette[row / scale][column / scale]))
                    << "scale " << scale << ", row " << row << ", column " << column;
    }
}

TEST(RenderProgram, HelpGoesToStandardOutput)
{
    TempDir dir;
    RunResult run = run_render({"--help"}, dir.path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.out.find("--palettes FILE"), std::string::npos);
    EXPECT_EQ(run.err, "");
    // Asking for help must not start a render, so no image appears.
    EXPECT_TRUE(dir.entries().empty());
}

struct Failing {
    Strings args;
    int exit_code;
    std::string message;   // part of the one error line
    // 40 in the two cases that must fail while writing, with "File too large"; 0 in those that
    // fail for another reason.
    long file_size_limit;
};

// Every failure is one line on standard error and exit 2 or 1, and leaves
// nothing behind but what was there before (a file "taken" and a directory
// "busy/flame-000.png").
TEST(RenderProgram, FailsWithOneLineAndLeavesNoStrayFile)
{
    // Refused arguments exit with 2, trouble with files with 1. The seed holding a newline carries
    // a forged message prefix: printed raw, it would split the error, and the last line would lack
    // "--seed takes".
    const Failing cases[] = {
        {{"--size", "0x10"}, 2, "--size takes", 0},
        {{"--size", "1920"}, 2, "--size takes", 0},
        {{"--size", "99999x99999"}, 2, "--size takes", 0},
        {{"--seed", "-1"}, 2, "--seed takes", 0},
        {{"--seed", "4294967296"}, 2, "--seed takes", 0},
        {{"--images", "0"}, 2, "--images takes", 0},
        {{"--colour", "red"}, 2, "unknown option '--colour'", 0},
        {{"--seed", "1", "more"}, 2, "unexpected argument 'more'", 0},
        {{"--seed", "1\nvelkflame-render: 2"}, 2, "--seed takes", 0},
        {{"--out", "taken", "--seed", "1", "--size", "8x6"}, 1, "taken: Not a directory", 0},
        {{"--out", "taken/sub", "--seed", "1", "--size", "8x6"}, 1, "taken/sub: Not a directory", 0},
        {{"--out", "busy", "--seed", "1", "--size", "8x6"}, 1, "busy/flame-000.png: it is a directory", 0},
        {{"--palettes", "missing/strip.png"}, 1, "missing/strip.png: No such file or directory", 0},
        {{"--seed", "1", "--size", "64x48"}, 1, "flame-000.png: File too large", 40},
        {{"--palettes", "strip.png"}, 1, "strip.png: File too large", 40},
    };
    for (const Failing& c : cases) {
        // A new directory for each case, so that a stray file is blamed on the run that left it.
        TempDir dir;
        { std::ofstream(dir.path() + "/taken") << "x"; }
        // A directory sits where the first image of "--out busy" would go, so that image cannot be
        // put in place.
        std::filesystem::create_directories(dir.path() + "/busy/flame-000.png");
        const std::string line = ::testing::PrintToString(c.args);

        RunResult run = run_render(c.args, dir.path(), c.file_size_limit);
        EXPECT_EQ(run.exit_code, c.exit_code) << line << ": " << run.err;
        // The search starts before the final newline. In "a\nbc\n" it starts at index 3, finds the
        // newline at 1 and yields "bc\n". With a single line nothing is found, and npos + 1 wraps
        // to 0, the whole text.
        std::string last_line = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
        EXPECT_EQ(last_line.rfind("velkflame-render: ", 0), 0u) << line << ": " << run.err;
        EXPECT_NE(last_line.find(c.message), std::string::npos) << line << ": " << run.err;
        // Exit 1 is checked by its last line alone, since a render may have printed its seed line
        // before failing.
        if (c.exit_code == 2) {
            EXPECT_EQ(run.err, last_line) << line << ": a usage error is one line";
        }
        // The listing must match in full, so a partly written image or strip would show up as an
        // extra entry.
        EXPECT_EQ(dir.entries(), (Strings{"busy", "taken"})) << line;
        EXPECT_EQ(dir.entries("busy"), Strings{"flame-000.png"}) << line;
        EXPECT_EQ(read_file(dir.path() + "/taken"), "x") << line;
    }
}

}  // namespace
