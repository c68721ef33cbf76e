// velkflame-render --quality end to end: the same bytes on any thread count,
// refusals before any work.
#include <gtest/gtest.h>

#include <algorithm>

#include "run.h"

namespace {

using Strings = std::vector<std::string>;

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

// --first leaves the earlier images to the plain passes: the image it writes
// is the one a full run writes.
TEST(QualityProgram, FirstWritesTheSameLastImage)
{
    TempDir dir;
    const Strings common = {"--seed", "38", "--size", "64x48", "--images", "3", "--quality", "20"};
    Strings all = common, last = common;
    all.insert(all.end(), {"--out", "all"});
    last.insert(last.end(), {"--out", "last", "--first", "2"});
    ASSERT_EQ(run_render(all, dir.path()).exit_code, 0);
    RunResult run = run_render(last, dir.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    ASSERT_EQ(dir.entries("last"), (Strings{"flame-002.png"}));
    EXPECT_EQ(read_file(dir.path() + "/last/flame-002.png"), read_file(dir.path() + "/all/flame-002.png"));
}

// Over the memory limit: one line, exit 2, nothing rendered (not even the
// seed line that every render starts with) and nothing written.
TEST(QualityProgram, RefusesTooLargeARequestBeforeStarting)
{
    const std::pair<Strings, std::string> cases[] = {
        // Two threads' chunk buffers are part of the figure, whatever the machine's cores.
        {{"--quality", "--size", "16384x16384", "--supersample", "8", "--threads", "2"},
         "needs 330772 MiB, over the limit of 4096 MiB"},
        {{"--quality", "--size", "3840x2160", "--max-memory", "1000"}, "over the limit of 1000 MiB"},
        {{"--quality", "--size", "64x48", "--max-memory", "1"}, "--max-memory"},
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
    const Strings cases[] = {{"--quality", "0"}, {"--quality", "--gamma", "x"}, {"--gamma", "2"}};
    for (const Strings& args : cases) {
        TempDir dir;
        RunResult run = run_render(args, dir.path());
        EXPECT_EQ(run.exit_code, 2) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(dir.entries().empty());
    }
}

}  // namespace
