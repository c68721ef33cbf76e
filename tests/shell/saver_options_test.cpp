// The screen saver's command line: the options it knows, their bad values,
// and the arguments it leaves alone.
#include <gtest/gtest.h>

#include "saver_options.h"

namespace velk {
namespace {

TEST(SaverOptions, ReadsEveryOptionAndLeavesTheDefaultsOtherwise)
{
    const SaverCommandLine plain = parse_saver_options({});
    EXPECT_FALSE(plain.options.smooth);
    EXPECT_FALSE(plain.options.fixed_seed);
    EXPECT_EQ(plain.options.hold_seconds, 5u);
    EXPECT_EQ(plain.options.density, 100);

    const SaverCommandLine set =
        parse_saver_options({"--smooth", "--seed", "4294967295", "--hold", "0", "--density", "100000"});
    EXPECT_TRUE(set.bad_option.empty());
    EXPECT_TRUE(set.options.smooth);
    EXPECT_TRUE(set.options.fixed_seed);
    EXPECT_EQ(set.options.seed, 4294967295u);
    EXPECT_EQ(set.options.hold_seconds, 0u);
    EXPECT_EQ(set.options.density, 100000);
    EXPECT_TRUE(set.unknown.empty());
}

struct BadCase {
    std::vector<std::string> args;
    const char* option;
    const char* value; // nullptr: none given
};

TEST(SaverOptions, NamesTheFirstOptionWithABadValue)
{
    const BadCase cases[] = {
        {{"--seed", "4294967296"}, "--seed", "4294967296"},
        {{"--seed", "-1"}, "--seed", "-1"},
        {{"--seed"}, "--seed", nullptr},
        {{"--hold", "3601"}, "--hold", "3601"},
        {{"--hold", "2.5"}, "--hold", "2.5"},
        {{"--hold", ""}, "--hold", ""},
        {{"--density", "0"}, "--density", "0"},
        {{"--density", "100001"}, "--density", "100001"},
        {{"--smooth", "--density", "--hold", "3"}, "--density", "--hold"},
        {{"--hold", "x", "--seed", "y"}, "--hold", "x"},
    };
    for (const BadCase& c : cases) {
        const SaverCommandLine line = parse_saver_options(c.args);
        EXPECT_EQ(line.bad_option, c.option) << ::testing::PrintToString(c.args);
        ASSERT_NE(line.expects, nullptr) << ::testing::PrintToString(c.args);
        if (c.value == nullptr)
            EXPECT_EQ(line.bad_value, nullptr) << ::testing::PrintToString(c.args);
        else
            EXPECT_EQ(*line.bad_value, c.value) << ::testing::PrintToString(c.args);
    }
}

// A host may pass its own arguments: -root and --root mean nothing here and
// pass silently; the rest are listed for a warning each, and change nothing.
TEST(SaverOptions, ListsTheArgumentsItDoesNotKnow)
{
    const SaverCommandLine line = parse_saver_options({"-root", "--smoth", "--root", "/s", "--smooth", "7"});
    EXPECT_TRUE(line.bad_option.empty());
    EXPECT_TRUE(line.options.smooth);
    EXPECT_EQ(line.unknown, (std::vector<std::string>{"--smoth", "/s", "7"}));
}

}  // namespace
}  // namespace velk
