// The random source and random flames, against the published check values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "VelkFlameSS.h"

namespace {

using namespace velk;

// The next n draws.
std::vector<std::int32_t> draws(int n)
{
    std::vector<std::int32_t> out;
    for (int i = 0; i < n; i++)
        out.push_back(_lrand());
    return out;
}

// How many draws bring a freshly seeded generator to the value `next`.
int draws_before(std::uint32_t seed, std::int32_t next)
{
    velk::srand(seed);
    for (int n = 0; n < 1000; n++)
        if (_lrand() == next)
            return n;
    return -1;
}

TEST(Random, DrawsFromAnUnseededGeneratorMatchSeedOne)
{
    // A fresh process: the state before any seeding is 1.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool ok = _lrand() == 5540 && _lrand() == 221838220;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Random, CheckValuesAfterSeeding)
{
    struct Case {
        std::uint32_t seed;
        std::vector<std::int32_t> first;
    };
    const Case cases[] = {
        {0, {0, 5540, 221838220}},
        {1, {5540, 221838220}},
        {12345, {68391300, 482790092}},
    };
    for (const Case& c : cases) {
        velk::srand(c.seed);
        EXPECT_EQ(draws(static_cast<int>(c.first.size())), c.first) << "seed " << c.seed;
    }
}

TEST(Random, SeedingSetsTheWholeState)
{
    // A seed replaces the high half too: the sequence doesn't depend on history.
    velk::srand(77);
    const auto fresh = draws(4);
    draws(1000);
    velk::srand(77);
    EXPECT_EQ(draws(4), fresh);
}

TEST(Random, FirstRealAfterSeed12345)
{
    velk::srand(12345);
    EXPECT_EQ(velkrandom01(), 0.20054715676677753);
}

TEST(Random, RealsStayInTheirRanges)
{
    velk::srand(4242);
    for (int i = 0; i < 200000; i++) {
        const double u = velkrandom01();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        const double s = velkrandom11();
        ASSERT_GE(s, -1.0);
        ASSERT_LT(s, 1.0);
    }
    // The largest possible results, from the largest remainders.
    EXPECT_EQ(30518 * 1e-9 + 32766 * 3.0518509475997192e-05, 0.99999999949052398);
    EXPECT_LT((30518 * 1e-9 + 32766 * 3.0518509475997192e-05) * 2 - 1, 1.0);
}

TEST(RandomXform, CheckFlameAfterSeed12345)
{
    velk::srand(12345);
    random_xform(-1);
    EXPECT_EQ(paletteindex, 7);
    ASSERT_EQ(p.active, 5);
    const int expected_variation[] = {0, 2, 3, 4, 3};
    for (int i = 0; i < p.active; i++) {
        for (int k = 0; k < kVariations; k++)
            EXPECT_EQ(x[i].var[k], k == expected_variation[i] ? 1.0 : 0.0) << "slot " << i << " var " << k;
    }
}

TEST(RandomXform, CoefficientsAfterSeed12345FollowTheDraws)
{
    // Rebuilt from the draws alone: palette, slot count and shared variation
    // take one draw each; then each slot takes c[0][0], c[0][1], c[1][0],
    // c[1][1], c[2][0], c[2][1] (two draws apiece: coarse, then fine) and,
    // mixed as this flame is, one draw for its variation.
    velk::srand(12345);
    const std::vector<std::int32_t> d = draws(3 + 13 * 5);
    ASSERT_TRUE(d[1] % 12 == 8 || d[1] % 12 == 9) << "five slots";
    ASSERT_LT(d[2] % 14, 7) << "each slot draws its own variation";
    auto real11 = [](std::int32_t coarse, std::int32_t fine) {
        return ((fine % 30519) * 1e-9 + (coarse % 32767) * 3.0518509475997192e-05) * 2 - 1;
    };
    velk::srand(12345);
    random_xform(-1);
    for (int i = 0; i < 5; i++) {
        const std::int32_t* slot = &d[3 + 13 * i];
        const double expected[3][2] = {{real11(slot[0], slot[1]), real11(slot[2], slot[3])},
                                       {real11(slot[4], slot[5]), real11(slot[6], slot[7])},
                                       {real11(slot[8], slot[9]), real11(slot[10], slot[11])}};
        for (int row = 0; row < 3; row++)
            for (int column = 0; column < 2; column++)
                EXPECT_EQ(x[i].c[row][column], expected[row][column]) << "slot " << i << " c[" << row << "][" << column << "]";
    }
}

TEST(RandomXformDeathTest, VariationPastTheSevenIsRefused)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(random_xform(7), "");
    EXPECT_DEATH(random_xform(1000), "");
}

TEST(RandomXform, SlotsInUseAndAboveThem)
{
    for (std::uint32_t seed = 0; seed < 40; seed++) {
        for (XFRM& slot : x)
            slot.c[2][1] = 0.75; // a mark an earlier flame left behind
        velk::srand(seed);
        random_xform(-1);
        ASSERT_GE(p.active, 2);
        ASSERT_LE(p.active, 6);
        double sum = 0.0;
        for (int i = 0; i < p.active; i++) {
            EXPECT_EQ(x[i].density, 1.0 / p.active);
            EXPECT_EQ(x[i].color, i == 0 ? 1.0 : 0.0);
            sum += x[i].density;
        }
        EXPECT_NEAR(sum, 1.0, 1e-15);
        for (int i = p.active; i < kSlots; i++) {
            EXPECT_EQ(x[i].density, 0.0);
            EXPECT_EQ(x[i].c[2][1], 0.75) << "slot " << i << " must keep its old coefficients";
        }
        EXPECT_EQ(p.scale, 1.0);
        EXPECT_EQ(p.center[0], 0.0);
        EXPECT_EQ(p.center[1], 0.0);
    }
}

// Whether every slot in use has one weight of 1.0 and that is the same variation.
bool shares_one_variation()
{
    for (int i = 1; i < p.active; i++)
        for (int k = 0; k < kVariations; k++)
            if (x[i].var[k] != x[0].var[k])
                return false;
    return true;
}

TEST(RandomXform, DrawCountPerFlame)
{
    // 3 + 12 per slot when the table gives one shared variation, 3 + 13 per slot
    // when each slot draws its own; a forced variation saves the table draws.
    bool seen_shared = false, seen_mixed = false;
    for (std::uint32_t seed = 100; seed < 200; seed++) {
        velk::srand(seed);
        random_xform(-1);
        const std::int32_t next = _lrand();
        const int used = draws_before(seed, next);
        const int per_slot = used == 3 + 12 * p.active ? 12 : 13;
        EXPECT_EQ(used, 3 + per_slot * p.active) << "seed " << seed;
        if (per_slot == 12) {
            seen_shared = true;
            EXPECT_TRUE(shares_one_variation());
        } else {
            seen_mixed = true;
        }
    }
    EXPECT_TRUE(seen_shared);
    EXPECT_TRUE(seen_mixed);
}

TEST(RandomXform, ForcedVariation)
{
    velk::srand(9);
    random_xform(3);
    const std::int32_t next = _lrand();
    EXPECT_EQ(draws_before(9, next), 2 + 12 * p.active);
    for (int i = 0; i < p.active; i++)
        for (int k = 0; k < kVariations; k++)
            EXPECT_EQ(x[i].var[k], k == 3 ? 1.0 : 0.0);
}

TEST(Preset, LoadsTheFirstFlame)
{
    for (XFRM& slot : x)
        slot = XFRM{}; // as at program start
    initialize();
    EXPECT_EQ(p.iter, 100000);
    EXPECT_EQ(p.active, 2);
    EXPECT_EQ(p.scale, 4.49534706);
    EXPECT_EQ(x[0].var[0], 1.0);
    EXPECT_EQ(x[1].var[1], 1.0);
    EXPECT_EQ(x[0].c[0][1], 0.198578538);
    EXPECT_EQ(x[1].c[2][1], -0.019176737);
    double sum = 0.0;
    for (const XFRM& slot : x)
        sum += slot.density;
    EXPECT_EQ(sum, 1.0);
}

}  // namespace
