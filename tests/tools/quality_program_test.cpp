// velkflame-render --quality end to end: whole images pinned by hash, the
// same bytes on any thread count, refusals before any work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "pngread.h"
#include "run.h"

namespace {

using Strings = std::vector<std::string>;

// FNV-1a over a decoded image's channels, red, green, blue (and alpha) of
// each pixel in turn: a change of one bit anywhere changes the hash.
std::uint64_t channel_hash(const DecodedPng& png)
{
    const bool alpha = png.color_type == 6;
    std::uint64_t hash = 1469598103934665603ull;
    for (const std::uint32_t pixel : png.pixels)
        for (int shift : {16, 8, 0, 24})
            if (shift != 24 || alpha)
                hash = (hash ^ (pixel >> shift & 0xFF)) * 1099511628211ull;
    return hash;
}

struct PinnedRun {
    Strings args; // besides --out
    std::vector<std::pair<const char*, std::uint64_t>> images; // each file written and its channel_hash()
};

// Whole --quality images, their bytes pinned: the walk (its streams, warm-up
// and escapes), the exposure and the filter together, on flames of three
// seeds, at sizes up to 160 rows, RGB and RGBA, 1 to 3 cells a pixel,
// several tone settings, through the fitted view and the saver's. (The other
// tests of whole renders compare the renderer with itself.)
TEST(QualityProgram, WholeImagesArePinned)
{
    const PinnedRun runs[] = {
        {{"--seed", "7", "--size", "64x48", "--images", "2", "--quality", "30"},
         {{"flame-000.png", 0xaac14dae054346ffull}, {"flame-001.png", 0x775f607c22c1bd45ull}}},
        {{"--seed", "11", "--size", "48x160", "--images", "2", "--quality", "40", "--supersample", "1", "--gamma",
          "1.8", "--brightness", "2", "--vibrancy", "0.5", "--threads", "2"},
         {{"flame-000.png", 0xca193c2932a9542bull}, {"flame-001.png", 0xf75813b014f1d841ull}}},
        {{"--seed", "38", "--size", "64x48", "--images", "5", "--first", "3", "--quality", "25", "--supersample", "2",
          "--transparent", "--vibrancy", "0", "--gamma", "4"},
         {{"flame-003.png", 0xfcd3d58470fa464dull}, {"flame-004.png", 0xd1ead7457bd41edeull}}},
        // the saver's view at its own shape, 4:3: the bytes of the view as the saver gives it
        {{"--seed", "7", "--size", "64x48", "--images", "2", "--quality", "30", "--view", "saver"},
         {{"flame-000.png", 0xc6b52952f6a101ceull}, {"flame-001.png", 0x62b2239d0e707d4cull}}},
    };
    for (const PinnedRun& pinned : runs) {
        TempDir dir;
        Strings args = pinned.args;
        args.insert(args.end(), {"--out", "out"});
        const RunResult run = run_render(args, dir.path());
        ASSERT_EQ(run.exit_code, 0) << run.err;
        for (const auto& [name, hash] : pinned.images) {
            std::string error;
            const DecodedPng png = read_png(dir.path() + "/out/" + name, error);
            ASSERT_EQ(error, "") << ::testing::PrintToString(pinned.args) << ", " << name;
            char actual[40];
            std::snprintf(actual, sizeof actual, "0x%016llxull", static_cast<unsigned long long>(channel_hash(png)));
            EXPECT_EQ(channel_hash(png), hash) << ::testing::PrintToString(pinned.args) << ": " << name << " is now "
                                               << actual;
        }
    }
}

TEST(QualityProgram, WritesTheSameBytesOnOneTwoAndThreeThreads)
{
    for (bool transparent : {false, true}) {
        std::vector<std::string> first;
        for (const char* threads : {"1", "2", "3"}) {
            TempDir dir;
            Strings args = {"--seed", "7", "--size", "64x48", "--images", "3", "--quality", "30", "--threads", threads};
            if (transparent)
                args.push_back("--transparent");
            RunResult run = run_render(args, dir.path());
            ASSERT_EQ(run.exit_code, 0) << run.err;
            ASSERT_EQ(dir.entries(), (Strings{"flame-000.png", "flame-001.png", "flame-002.png"}));
            std::vector<std::string> files;
            for (const std::string& name : dir.entries())
                files.push_back(read_file(dir.path() + "/" + name));
            EXPECT_EQ(static_cast<unsigned char>(files[0].at(25)), transparent ? 6 : 2) << "PNG colour type";
            if (first.empty())
                first = files;
            else
                EXPECT_TRUE(files == first) << threads << " threads, transparent " << transparent;
        }
    }
}

// --first leaves the earlier images to the plain passes: each image a run
// writes is the one rendered alone, as the last of a run that skips the ones
// before it (while a run renders an image, the next one's passes run beside it).
TEST(QualityProgram, EachImageIsTheOneRenderedAlone)
{
    TempDir dir;
    const Strings common = {"--seed", "38", "--size", "64x48", "--quality", "20"};
    Strings all = common;
    all.insert(all.end(), {"--images", "3", "--out", "all"});
    ASSERT_EQ(run_render(all, dir.path()).exit_code, 0);
    for (const std::string image : {"0", "1", "2"}) {
        const std::string sub = "alone" + image, name = "flame-00" + image + ".png";
        Strings alone = common;
        alone.insert(alone.end(), {"--images", std::to_string(std::stoi(image) + 1), "--first", image, "--out", sub});
        RunResult run = run_render(alone, dir.path());
        ASSERT_EQ(run.exit_code, 0) << run.err;
        ASSERT_EQ(dir.entries(sub), Strings{name});
        EXPECT_EQ(read_file(dir.path() + "/" + sub + "/" + name), read_file(dir.path() + "/all/" + name)) << name;
    }
}

// Over the memory limit: one line, exit 2, nothing rendered (not even the
// seed line that every render starts with) and nothing written.
TEST(QualityProgram, RefusesTooLargeARequestBeforeStarting)
{
    const std::pair<Strings, std::string> cases[] = {
        // Two threads' chunk buffers are part of the figure, whatever the machine's
        // cores; one image is written, so no copy of it.
        {{"--quality", "--size", "16384x16384", "--supersample", "8", "--threads", "2"},
         "needs 167068 MiB, over the limit of 4096 MiB"},
        {{"--quality", "--size", "16384x16384", "--supersample", "8", "--threads", "2", "--images", "2"},
         "needs 168092 MiB, over the limit of 4096 MiB"},
        {{"--quality", "--size", "3840x2160", "--max-memory", "500"}, "over the limit of 500 MiB"},
        {{"--quality", "--size", "64x48", "--max-memory", "1"}, "--max-memory"},
        {{"--quality", "--size", "64x48", "--max-memory", "1", "--threads", "1"}, " for 1 thread (--threads), "},
    };
    for (const auto& [args, message] : cases) {
        TempDir dir;
        RunResult run = run_render(args, dir.path());
        EXPECT_EQ(run.exit_code, 2) << run.err;
        EXPECT_EQ(run.err.rfind("velkflame-render: --quality at ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(dir.entries().empty());
    }
}

TEST(QualityProgram, BadValuesExitTwoWithOneLine)
{
    const Strings cases[] = {
        {"--quality", "0"}, {"--quality", "--gamma", "x"}, {"--gamma", "2"}, {"--quality", "--view", "wide"}};
    for (const Strings& args : cases) {
        TempDir dir;
        RunResult run = run_render(args, dir.path());
        EXPECT_EQ(run.exit_code, 2) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(dir.entries().empty());
    }
}

}  // namespace
