// The image cycle: start-up work on the first idle step, 25 passes an image,
// the hold, the clear, the preset first and random flames after it.
#include <cstring>

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace velk::test {
namespace {

// A window made as start-up makes it, with its log cleared.
void create(FakePlatform& window)
{
    // ASSERT_EQ works only in a function returning void, and on failure it leaves this helper, not
    // the scenario that called it.
    ASSERT_EQ(CreateMainWindow(window), 0);
    window.log.clear();
}

std::uint64_t hash(const std::vector<std::uint32_t>& pixels)
{
    // XOR before each multiplication makes the result depend on the words' order as well as their
    // values.
    std::uint64_t h = 1469598103934665603u;
    for (std::uint32_t word : pixels)
        h = (h ^ word) * 1099511628211u;
    return h;
}

bool same_flame(const XFRM (&a)[kSlots], const XFRM (&b)[kSlots])
{
    // The parameters are references to arrays, so sizeof a covers all kSlots entries and not a
    // pointer. The comparison is bitwise, which suits a snapshot made with memcpy.
    return std::memcmp(a, b, sizeof a) == 0;
}

TEST(ImageCycle, FirstStepSeedsParksDropsInputClearsThenDrawsThePreset)
{
    isolated([] {
        FakePlatform window;
        create(window);
        XFRM preset[kSlots];
        // Random images overwrite x later, so the preset is kept here, once creation has loaded
        // it.
        std::memcpy(preset, x, sizeof x);

        programdriver(window);

        // Input is dropped after the parking; the other way round, the parking's own mouse report
        // would stay queued.
        const std::vector<std::string> expected{
            "time", "cursor_pos 10,10", "drop_input", "clear 64x48", "pass 1", "release"};
        EXPECT_EQ(window.log, expected);
        EXPECT_TRUE(window.queue.empty()) << "the parking's mouse report is dropped";
        EXPECT_TRUE(same_flame(x, preset));
        EXPECT_EQ(paletteindex, 0);
        EXPECT_EQ(firstimage, 0);
        EXPECT_GT(window.copies, 0) << "the preset reaches the window while drawn";
        return 0;
    });
}

TEST(ImageCycle, TwentyFivePassesThenAHoldThenAClearAndARandomImage)
{
    isolated([] {
        FakePlatform window;
        create(window);
        XFRM preset[kSlots];
        std::memcpy(preset, x, sizeof x);

        for (int call = 1; call <= 25; call++)
            programdriver(window);
        EXPECT_TRUE(same_flame(x, preset)) << "the first image is the preset throughout";
        // The hold belongs to the 25th call itself; at the start of the 26th it would leave
        // "release" as the last entry here.
        EXPECT_EQ(window.log.back(), "sleep 5000") << "the 25th pass is followed by the hold";
        EXPECT_EQ(count(window.log, "sleep 5000"), 1);
        EXPECT_EQ(count(window.log, "clear 64x48"), 1);

        window.log.clear();
        programdriver(window);
        // No "time", "cursor_pos" or "drop_input" this time: the start-up work is done once, while
        // the pass number runs on from the first image.
        const std::vector<std::string> expected{"clear 64x48", "pass 26", "release"};
        EXPECT_EQ(window.log, expected);
        EXPECT_FALSE(same_flame(x, preset)) << "the 26th call starts a random image";
        return 0;
    });
}

TEST(ImageCycle, EveryImageHasTwentyFivePassesAndOneHold)
{
    isolated([] {
        FakePlatform window;
        create(window);
        for (int call = 1; call <= 75; call++)
            programdriver(window);

        EXPECT_EQ(count(window.log, "time"), 1) << "the generator is seeded once";
        EXPECT_LT(find(window.log, "time"), find(window.log, "pass 1")) << "before the first draw";
        for (int image = 0; image < 3; image++) {
            // Pass numbers run on across images: image 1 spans pass 26 to pass 50.
            const std::string first = "pass " + std::to_string(25 * image + 1);
            const std::string last = "pass " + std::to_string(25 * image + 25);
            EXPECT_EQ(window.log[find(window.log, first) - 1], "clear 64x48") << first;
            // "release" comes between the last pass and the hold, hence + 2.
            EXPECT_EQ(window.log[find(window.log, last) + 2], "sleep 5000") << last;
        }
        EXPECT_EQ(count(window.log, "sleep 5000"), 3);
        EXPECT_EQ(count(window.log, "clear 64x48"), 3);
        return 0;
    });
}

// The random images follow from the clock's seconds alone: the same second
// gives the same picture, another second another one.
TEST(ImageCycle, TheClockSeedsTheRandomImages)
{
    const auto second_image = [](std::uint32_t seconds) {
        return isolated([seconds] {
            FakePlatform window;
            window.seconds = seconds;
            create(window);
            // 25 calls finish the preset and 5 more draw the first random image, so the hash is
            // taken from a seeded picture.
            for (int call = 1; call <= 30; call++)
                programdriver(window);
            // The child's pixels are lost when it ends, so the picture is handed back as the one
            // number a scenario can return.
            return hash(window.pixels);
        });
    };
    const std::uint64_t first = second_image(7);
    EXPECT_EQ(second_image(7), first);
    EXPECT_NE(second_image(8), first);
}

}  // namespace
}  // namespace velk::test
