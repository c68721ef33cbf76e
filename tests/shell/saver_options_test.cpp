// The screen saver's command line: the options it knows, their bad values,
// --help and --version, and the arguments it leaves alone.
#include <gtest/gtest.h>

#include <string>

#include "saver_options.h"

namespace velk {
namespace {

TEST(SaverOptions, ReadsEveryOptionAndLeavesTheDefaultsOtherwise)
{
    const SaverCommandLine plain = parse_saver_options({});
    EXPECT_EQ(plain.request, SaverRequest::run);
    EXPECT_FALSE(plain.options.smooth);
    EXPECT_FALSE(plain.options.fixed_seed);
    EXPECT_EQ(plain.options.hold_seconds, 5u);
    EXPECT_EQ(plain.options.samples_per_pixel, 100);
    EXPECT_EQ(plain.options.max_memory_mib, 0u);
    EXPECT_EQ(plain.options.view, render::ViewChoice::fit);

    const SaverCommandLine set = parse_saver_options(
        {"--smooth", "--seed", "4294967295", "--hold", "0", "--density", "100000", "--max-memory", "1048576", "--view",
         "saver"});
    EXPECT_TRUE(set.error.empty());
    EXPECT_TRUE(set.options.smooth);
    EXPECT_TRUE(set.options.fixed_seed);
    EXPECT_EQ(set.options.seed, 4294967295u);
    EXPECT_EQ(set.options.hold_seconds, 0u);
    EXPECT_EQ(set.options.samples_per_pixel, 100000);
    EXPECT_EQ(set.options.max_memory_mib, 1048576u);
    EXPECT_EQ(set.options.view, render::ViewChoice::saver);
    EXPECT_EQ(parse_saver_options({"--view", "saver", "--view", "fit"}).options.view, render::ViewChoice::fit);
    EXPECT_TRUE(set.unknown.empty());
}

// Leading zeros are what the number means, not digits that count against it.
TEST(SaverOptions, LeadingZerosMeanNothing)
{
    const SaverCommandLine line =
        parse_saver_options({"--density", "000000000100", "--hold", "0000000000003600", "--seed", "000000000000007"});
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.options.samples_per_pixel, 100);
    EXPECT_EQ(line.options.hold_seconds, 3600u);
    EXPECT_EQ(line.options.seed, 7u);
}

struct BadCase {
    std::vector<std::string> args;
    const char* error;
};

TEST(SaverOptions, NamesTheFirstOptionWithABadValue)
{
    const BadCase cases[] = {
        {{"--seed", "4294967296"}, "--seed takes an integer 0 to 4294967295, not '4294967296'"},
        {{"--seed", "-1"}, "--seed takes an integer 0 to 4294967295, not '-1'"},
        {{"--seed"}, "--seed needs a value: an integer 0 to 4294967295"},
        {{"--hold", "3601"}, "--hold takes whole seconds 0 to 3600, not '3601'"},
        {{"--hold", "2.5"}, "--hold takes whole seconds 0 to 3600, not '2.5'"},
        {{"--hold", ""}, "--hold takes whole seconds 0 to 3600, not ''"},
        {{"--density", "0"}, "--density takes samples per pixel, 1 to 100000, not '0'"},
        {{"--density", "100001"}, "--density takes samples per pixel, 1 to 100000, not '100001'"},
        {{"--max-memory", "0"}, "--max-memory takes mebibytes, 1 to 1048576, not '0'"},
        {{"--max-memory", "1048577"}, "--max-memory takes mebibytes, 1 to 1048576, not '1048577'"},
        {{"--smooth", "--density", "--hold", "3"}, "--density takes samples per pixel, 1 to 100000, not '--hold'"},
        {{"--hold", "x", "--seed", "y"}, "--hold takes whole seconds 0 to 3600, not 'x'"},
        {{"--view", "plain"}, "--view takes fit or saver, not 'plain'"},
        {{"--view", "--smooth"}, "--view takes fit or saver, not '--smooth'"},
        {{"--smooth", "--view"}, "--view needs a value: fit or saver"},
        {{"--hold", "1\n\x1b[2J"}, "--hold takes whole seconds 0 to 3600, not '1\\n\\x1b[2J'"},
    };
    for (const BadCase& c : cases)
        EXPECT_EQ(parse_saver_options(c.args).error, c.error) << ::testing::PrintToString(c.args);
}

// --help and --version ask for their text wherever they are, whatever else
// the line holds; the first of the two wins.
TEST(SaverOptions, HelpAndVersionAskForTheirTextAnywhere)
{
    const std::pair<std::vector<std::string>, SaverRequest> cases[] = {
        {{"--help"}, SaverRequest::help},
        {{"--version"}, SaverRequest::version},
        {{"--smooth", "--seed", "x", "--help"}, SaverRequest::help},
        {{"--root", "--version", "--help"}, SaverRequest::version},
        {{"--help=1"}, SaverRequest::run},
        {{"-h"}, SaverRequest::run},
    };
    for (const auto& [args, request] : cases) {
        const SaverCommandLine line = parse_saver_options(args);
        EXPECT_EQ(line.request, request) << ::testing::PrintToString(args);
        if (request != SaverRequest::run) {
            EXPECT_EQ(line.error, "") << ::testing::PrintToString(args);
        }
    }
}

// The usage names every option, the hosts and the exit codes.
TEST(SaverOptions, UsageNamesTheOptionsHostsAndExitCodes)
{
    const std::string usage = saver_usage();
    for (const char* part : {"--smooth", "--density Q", "--max-memory M", "--hold SECONDS", "--seed N", "--root",
                             "--help", "--version", "XSCREENSAVER_WINDOW", "xscreensaver", "Exit status: 0", "; 1 "})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
}

// A host may pass its own arguments: -root and --root mean nothing here and
// pass silently; the rest are listed for a warning each, and change nothing.
TEST(SaverOptions, ListsTheArgumentsItDoesNotKnow)
{
    const SaverCommandLine line = parse_saver_options({"-root", "--smoth", "--root", "/s", "--smooth", "7"});
    EXPECT_TRUE(line.error.empty());
    EXPECT_TRUE(line.options.smooth);
    EXPECT_EQ(line.unknown, (std::vector<std::string>{"--smoth", "/s", "7"}));
}

}  // namespace
}  // namespace velk
