// The image's passes run unseen: they draw into the window given, the one
// the program shows is there again afterwards, untouched, and the flame
// handed back is the one the engine holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "VelkFlameSS.h"
#include "memory_window.h"
#include "sequence.h"

namespace {

using namespace velk;

bool black(const MemoryWindow& window)
{
    return std::all_of(window.pixels().begin(), window.pixels().end(), [](std::uint32_t p) { return p == 0; });
}

// Field by field: the record's padding is not part of the flame.
bool same_flame(const FlameSnapshot& a, const FlameSnapshot& b)
{
    return std::memcmp(a.slots, b.slots, sizeof a.slots) == 0 && std::memcmp(a.table, b.table, sizeof a.table) == 0
           && a.paletteindex == b.paletteindex && std::memcmp(&a.view, &b.view, sizeof a.view) == 0;
}

TEST(UnseenPasses, DrawIntoTheirWindowAndLeaveTheShownOneAsItWas)
{
    for (XFRM& slot : x)
        slot = XFRM{};
    initialize();
    firstimage = 1;
    paletteindex = 0;
    MemoryWindow shown(80, 60);
    MemoryWindow unseen(80, 60);
    xres = 80;
    yres = 60;
    g_hWnd = &shown;
    velk::srand(2026);

    for (int image = 0; image < 2; image++) {
        const FlameSnapshot flame = run_passes_unseen(unseen);
        EXPECT_EQ(g_hWnd, &shown) << "image " << image;
        const FlameSnapshot held = snapshot_flame();
        EXPECT_TRUE(same_flame(flame, held)) << "image " << image;
    }
    EXPECT_EQ(firstimage, 0);
    EXPECT_EQ(unseen.passes(), 2 * static_cast<long>(kPassesPerImage));
    EXPECT_FALSE(black(unseen));
    EXPECT_EQ(shown.passes(), 0);
    EXPECT_EQ(shown.copies(), 0);
    EXPECT_TRUE(black(shown));
}

}  // namespace
