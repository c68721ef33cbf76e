// The smooth render's bytes depend on the flame, seed, image, size and quality
// options alone: not on the thread count, nor on which walkers (SSE2, AVX2 or
// AVX-512) the processor runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "flame_sampler.h"
#include "quality_render.h"
#include "sample_stream.h"

namespace {

using namespace velk;

// Three slots that use all seven variations between them.
FlameSnapshot every_variation()
{
    FlameSnapshot flame{};
    const double affine[3][6] = {{0.6, -0.3, 0.2, 0.3, 0.6, -0.1},
                                 {-0.5, 0.2, -0.4, 0.4, 0.5, 0.3},
                                 {0.4, 0.5, 0.1, -0.5, 0.4, 0.2}};
    const double weights[3][kVariations] = {{0.5, 0, 0, 0.3, 0, 0, 0.2},
                                            {0, 0.6, 0, 0, 0.4, 0, 0},
                                            {0.4, 0, 0.3, 0, 0, 0.3, 0}};
    for (int j = 0; j < 3; j++) {
        XFRM& slot = flame.slots[j];
        slot.c[0][0] = affine[j][0];
        slot.c[1][0] = affine[j][1];
        slot.c[2][0] = affine[j][2];
        slot.c[0][1] = affine[j][3];
        slot.c[1][1] = affine[j][4];
        slot.c[2][1] = affine[j][5];
        slot.color = j / 2.0;
        for (int k = 0; k < kVariations; k++)
            slot.var[k] = weights[j][k];
    }
    for (int i = 0; i < 100; i++)
        flame.table[i] = i < 40 ? 0 : i < 70 ? 1 : 2;
    flame.paletteindex = 3;
    flame.view = DRECT{-1.6, 1.6, -1.2, 1.2};
    return flame;
}

// The same slots with every entry taking slot 0: no variation packed, so
// fewer walkers than every_variation() has.
FlameSnapshot no_variation_packed()
{
    FlameSnapshot flame = every_variation();
    std::fill(std::begin(flame.table), std::end(flame.table), 0);
    return flame;
}

// The walkers this processor runs, SSE2 (which every x86-64 has) first;
// says which in the test's output.
std::vector<LanePath> processor_paths(const char* compared)
{
    std::vector<LanePath> paths;
    std::string names;
    for (LanePath path : {LanePath::sse2, LanePath::avx2, LanePath::avx512})
        if (path <= widest_lane_path()) {
            paths.push_back(path);
            names += (names.empty() ? "" : ", ") + std::string(lane_path_name(path));
        }
    std::printf("%s compared on %s\n", compared, names.c_str());
    return paths;
}

// Renders the flame on every instruction set the processor has and every
// thread count, RGB and RGBA, expecting one image of each.
void expect_the_same_bytes_everywhere(const FlameSnapshot& flame)
{
    const int walkers = plan_walk(flame, Grid{64, 48}).walkers;
    render::AccumulationSettings quality;
    quality.samples_per_pixel = 700; // 64 × 48 × 700: three chunks, the last one partial
    static_assert(700ull * 64 * 48 > 2 * render::kChunkSamples, "several chunks");
    const std::vector<LanePath> paths = processor_paths("images");
    for (bool transparent : {false, true}) {
        quality.transparent = transparent;
        std::vector<std::uint32_t> first;
        for (LanePath path : paths) {
            set_lane_path(path);
            ASSERT_EQ(lane_path(), path) << lane_path_name(path) << " walkers not run";
            for (std::int32_t threads = 1; threads <= 3; threads++) {
                quality.threads = threads;
                render::QualityRenderer renderer(64, 48, quality);
                const std::vector<std::uint32_t>& image = renderer.render(flame, 11, 4);
                ASSERT_TRUE(renderer.lit());
                if (first.empty())
                    first = image;
                EXPECT_TRUE(image == first) << threads << " threads, " << lane_path_name(path)
                                            << ", transparent " << transparent << ", " << walkers << " walkers";
            }
        }
    }
    set_lane_path(widest_lane_path());
}

TEST(SmoothDeterminism, SameBytesOnEveryThreadCountAndInstructionSet)
{
    expect_the_same_bytes_everywhere(every_variation());
    expect_the_same_bytes_everywhere(no_variation_packed());
}

// A round takes a costly variation that few walkers weigh on those walkers
// alone, packed into full vectors: every hit is the same as where every lane
// takes it. (All the test flame's costly variations are weighed by 30 to 40
// of the table's entries, so each is packed.) Cells 2^-21 of the view
// wide, so that a point off in its low bits lands in another cell.
TEST(SmoothDeterminism, PackingTheWalkersThatWeighAVariationChangesNoHit)
{
    const WalkPlan packed = plan_walk(every_variation(), Grid{std::int64_t{1} << 21, std::int64_t{1} << 21});
    ASSERT_EQ(packed.walkers, kPackingWalkers);
    WalkPlan every_lane = packed; // the same walkers, every lane taking every variation
    std::fill(std::begin(every_lane.packed), std::end(every_lane.packed), false);
    constexpr std::uint64_t kSamples = 20000;
    for (LanePath path : processor_paths("packed walkers")) {
        set_lane_path(path);
        std::vector<HitRecord> hits(kSamples), expected(kSamples);
        const ChunkId chunk{11, 4, 2};
        const std::size_t count = sample_chunk(packed, chunk, kSamples, hits.data());
        ASSERT_EQ(count, sample_chunk(every_lane, chunk, kSamples, expected.data())) << lane_path_name(path);
        ASSERT_GT(count, kSamples / 2) << lane_path_name(path);
        EXPECT_TRUE(std::equal(hits.begin(), hits.begin() + count, expected.begin())) << lane_path_name(path);
    }
    set_lane_path(widest_lane_path());
}

// Slot 0 draws a point halfway to (0.4, 0.2), slot 1 (a tenth of the table)
// throws x 5000 times as far out: a few throws in a row leave the box, each
// life counts fewer samples than its warm-up costs, and the chunk gives up.
FlameSnapshot escaping()
{
    FlameSnapshot flame{};
    flame.slots[0].c[0][0] = 0.5;
    flame.slots[0].c[1][1] = 0.5;
    flame.slots[0].c[2][0] = 0.2;
    flame.slots[0].c[2][1] = 0.1;
    flame.slots[1].c[0][0] = 5000;
    flame.slots[1].c[1][1] = 1;
    for (int j = 0; j < 2; j++)
        flame.slots[j].var[0] = 1;
    for (int i = 0; i < 100; i++)
        flame.table[i] = i < 90 ? 0 : 1;
    flame.view = DRECT{-1.6, 1.6, -1.2, 1.2};
    return flame;
}

// Records handed on in batches as the walk makes them are those it writes
// without a drain, in order, the last batch included, also where the chunk
// gives up partway.
TEST(SmoothDeterminism, ADrainedWalkHandsOnEveryRecordInOrder)
{
    const auto take = [](void* context, const std::uint64_t* first, const std::uint64_t* last) {
        auto& records = *static_cast<std::vector<HitRecord>*>(context);
        records.insert(records.end(), first, last);
    };
    constexpr std::uint64_t kSamples = 20000;
    for (const FlameSnapshot& flame : {every_variation(), escaping()}) {
        const WalkPlan plan = plan_walk(flame, Grid{640, 480});
        for (LanePath path : processor_paths("drained walks")) {
            set_lane_path(path);
            std::vector<HitRecord> expected(kSamples);
            const ChunkId chunk{5, 2, 9};
            expected.resize(sample_chunk(plan, chunk, kSamples, expected.data()));
            ASSERT_GT(expected.size(), 0u);
            for (const std::size_t batch : {std::size_t{1}, std::size_t{100}, std::size_t{4096}}) {
                std::vector<HitRecord> handed_on, buffer(batch + kDrainSlack);
                const HitDrain drain{take, &handed_on, batch};
                EXPECT_EQ(sample_chunk(plan, chunk, kSamples, buffer.data(), &drain), expected.size())
                    << lane_path_name(path) << ", batches of " << batch;
                EXPECT_TRUE(handed_on == expected) << lane_path_name(path) << ", batches of " << batch;
            }
        }
    }
    set_lane_path(widest_lane_path());
}

// A chunk's records are the same on every instruction set the processor has
// where the whole chunk gives up, and where walkers escape one at a time
// among rounds in which every walker counts: a round whose one escape is
// missed counts the escaped point as a sample, and the chunk then ends early.
TEST(SmoothDeterminism, EscapingWalkersGiveTheSameRecordsOnEveryInstructionSet)
{
    constexpr std::uint64_t kSamples = 300000;
    FlameSnapshot rarely = escaping();
    for (int i = 0; i < 100; i++)
        rarely.table[i] = i < 99 ? 0 : 1; // one throw in a hundred: a walker lives about 300 steps
    struct Case {
        const char* what;
        FlameSnapshot flame;
        bool gives_up;
    };
    const Case cases[] = {{"escaping", escaping(), true}, {"escaping rarely", rarely, false},
                          {"every variation", every_variation(), false}};
    const std::vector<LanePath> paths = processor_paths("escaping walkers");
    for (const Case& c : cases) {
        const WalkPlan plan = plan_walk(c.flame, Grid{640, 480});
        std::vector<HitRecord> expected;
        for (LanePath path : paths) {
            set_lane_path(path);
            std::vector<HitRecord> hits(kSamples);
            hits.resize(sample_chunk(plan, ChunkId{3, 1, 7}, kSamples, hits.data()));
            if (path == LanePath::sse2) {
                expected = hits;
                EXPECT_GT(hits.size(), 0u) << c.what;
                EXPECT_EQ(hits.size() < kSamples / 2, c.gives_up) << c.what << ": " << hits.size() << " records";
            }
            EXPECT_TRUE(hits == expected) << c.what << ", " << lane_path_name(path) << ": " << hits.size()
                                          << " records, SSE2 made " << expected.size();
        }
    }
    set_lane_path(widest_lane_path());
}

// Two slots that send every point to (0.5, 0) or (−0.5, 0), drawn half and
// half: on a 4 × 4 grid over [−1, 1]², cells 11 and 9 tell which slot each
// step drew.
FlameSnapshot two_points()
{
    FlameSnapshot flame{};
    flame.slots[0].c[2][0] = 0.5;
    flame.slots[1].c[2][0] = -0.5;
    for (int j = 0; j < 2; j++)
        flame.slots[j].var[0] = 1;
    for (int i = 0; i < 100; i++)
        flame.table[i] = i < 50 ? 0 : 1;
    flame.view = DRECT{-1, 1, -1, 1};
    return flame;
}

// Walker w of chunk c draws stream c · walkers + w of its seed and image: it
// scatters its point with 3 draws and warms up for 20 steps, so its record of
// round r is the cell of the slot its stream's draw 23 + r picks (the top 32
// bits against the second half's threshold, 2^31). No two chunks, images or
// seeds draw the same streams.
TEST(SmoothDeterminism, EachWalkerOfEachChunkDrawsAStreamOfItsOwn)
{
    const WalkPlan plan = plan_walk(two_points(), Grid{4, 4});
    ASSERT_EQ(plan.walkers, kWalkers);
    ASSERT_EQ(plan.from[1], 1u << 31);
    constexpr std::uint64_t kRounds = 5;
    constexpr std::uint64_t kSamples = kRounds * kWalkers;
    const ChunkId chunks[] = {{9, 2, 0}, {9, 2, 1}, {9, 2, 5}, {9, 3, 1}, {10, 2, 1}};
    for (LanePath path : processor_paths("streams")) {
        set_lane_path(path);
        for (const ChunkId& id : chunks) {
            std::vector<HitRecord> hits(kSamples);
            ASSERT_EQ(sample_chunk(plan, id, kSamples, hits.data()), kSamples);
            for (int w = 0; w < kWalkers; w++) {
                SampleStream stream(id.seed, id.image, id.chunk * kWalkers + std::uint64_t(w));
                for (int skipped = 0; skipped < 23; skipped++)
                    stream.next();
                for (std::uint64_t r = 0; r < kRounds; r++) {
                    const std::uint64_t cell = (stream.next() >> 32) >= (1u << 31) ? 9 : 11;
                    ASSERT_EQ(hits[r * kWalkers + std::uint64_t(w)] >> 8, cell)
                        << lane_path_name(path) << ": seed " << id.seed << ", image " << id.image << ", chunk "
                        << id.chunk << ", walker " << w << ", round " << r;
                }
            }
        }
    }
    set_lane_path(widest_lane_path());
}

// A walker's 32 random bits x draw entry ⌊100 · x / 2^32⌋ of the table: each
// run's threshold is the least x that draws its first entry.
TEST(SmoothDeterminism, EachRunIsDrawnFromItsFirstEntry)
{
    constexpr int kRunStarts[][2] = {{1, 99}, {33, 67}, {50, 51}, {3, 97}};
    for (const auto& starts : kRunStarts) {
        FlameSnapshot flame = every_variation();
        for (int i = 0; i < kSelectionEntries; i++)
            flame.table[i] = i < starts[0] ? 0 : i < starts[1] ? 1 : 2;
        const WalkPlan plan = plan_walk(flame, Grid{64, 48});
        ASSERT_EQ(plan.slot_count, 3);
        EXPECT_EQ(plan.from[0], 0u);
        for (int run = 1; run < 3; run++) {
            const std::uint64_t first = std::uint64_t(starts[run - 1]) << 32;
            const std::uint64_t x = plan.from[run];
            EXPECT_GE(x * 100, first) << "run " << run << " from entry " << starts[run - 1];
            EXPECT_LT((x - 1) * 100, first) << "run " << run << " from entry " << starts[run - 1];
        }
    }
}

// More walkers only where a costly variation is packed: a flame whose costly
// variations are weighed by every entry, or by none, walks the usual number.
TEST(SmoothDeterminism, OnlyAFlameThatPacksAVariationWalksMoreWalkers)
{
    struct Case {
        int entries_of_slot_0; // the rest take slot 2
        int walkers;
    };
    // slot 0 weighs swirl, slot 2 polar (and neither weighs sinusoidal or horseshoe)
    constexpr Case kCases[] = {{100, kWalkers}, {0, kWalkers}, {40, kPackingWalkers}, {60, kPackingWalkers}};
    for (const Case& c : kCases) {
        FlameSnapshot flame = every_variation();
        for (int i = 0; i < kSelectionEntries; i++)
            flame.table[i] = i < c.entries_of_slot_0 ? 0 : 2;
        EXPECT_EQ(plan_walk(flame, Grid{64, 48}).walkers, c.walkers) << c.entries_of_slot_0 << " entries of slot 0";
    }
}

}  // namespace
