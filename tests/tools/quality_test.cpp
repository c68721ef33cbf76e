// The --quality render in-process: the tone map on hand-built histograms,
// the histogram's cap, the options, and the sequence it leaves untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

#include "VelkFlameSS.h"
#include "histogram.h"
#include "options.h"
#include "preview_develop.h"
#include "quality_render.h"
#include "sequence.h"
#include "tone_map.h"

namespace velk::render {
namespace {

// A histogram of `columns` × `rows` cells, every one holding `cell`.
Histogram uniform(std::int64_t columns, std::int64_t rows, Cell cell)
{
    Histogram histogram(columns, rows);
    for (std::int64_t y = 0; y < rows; y++)
        for (std::int64_t x = 0; x < columns; x++)
            histogram.set(x, y, cell);
    return histogram;
}

// The whole tone map and filter, 3 × 2 pixels from 2 × 2 cells each.
std::vector<std::uint32_t> tone_image(const Histogram& histogram, const ToneParams& params, bool transparent)
{
    const Kernel kernel = gaussian_kernel(2, kFilterSigma);
    std::vector<float> intermediate(3 * 4 * kChannels);
    std::vector<std::uint32_t> pixels(3 * 2);
    filter_across(histogram, params, kernel, 3, 0, 4, intermediate.data());
    filter_down(intermediate.data(), 0, 4, kernel, params, 3, transparent, 0, 2, pixels.data());
    return pixels;
}

// A flame whose every point lands on (0, 0), in the middle of its view: two
// linear slots drawn half and half, the second of colour 1.
FlameSnapshot one_point_flame()
{
    FlameSnapshot dot{};
    dot.slots[0].var[0] = 1;
    dot.slots[1].var[0] = 1;
    dot.slots[1].color = 1;
    for (int i = 0; i < 100; i++)
        dot.table[i] = i < 50 ? 0 : 1;
    dot.view = DRECT{-1, 1, -1, 1};
    return dot;
}

struct ToneCase {
    const char* what;
    Cell cell;
    ToneParams params;
    bool transparent;
    std::uint32_t expected; // every pixel of a uniform histogram
};

// By hand, with k = 1, brightness 0.1, gamma 2: a = 0.1 · ln(1 + count),
// lift = sqrt(a). One hit of (255, 128, 0): a = 0.0693147, lift = 0.263277,
// so red 0.263277 · 255 = 67.1, green 128/255 · 67.1 = 33.7, alpha 67.1; as
// straight RGBA the colour is (255, 128, 0) itself. A thousand hits averaging
// (200, 100, 50): a = 0.690875, lift = 0.831189, alpha 212.0; vibrancy 1 gives
// (166.2, 83.1, 41.6); vibrancy 0 gives sqrt(m · a): (187.7, 132.7, 93.9).
TEST(QualityToneMap, MapsHandBuiltHistogramsToHandWorkedValues)
{
    const ToneParams vivid{1, 0.1, 2, 1};
    const ToneParams flat{1, 0.1, 2, 0};
    const Cell one{1, 255, 128, 0};
    const Cell thousand{1000, 200000, 100000, 50000};
    const Cell full{kCellCap, 255 * kCellCap, 255 * kCellCap, 255 * kCellCap};
    const ToneCase cases[] = {
        {"empty", Cell{0, 0, 0, 0}, vivid, false, 0x000000},
        {"empty, transparent", Cell{0, 0, 0, 0}, vivid, true, 0x00000000},
        {"one hit", one, vivid, false, 0x432200},
        {"one hit, transparent", one, vivid, true, 0x43FF8000},
        {"a thousand hits", thousand, vivid, false, 0xA6532A},
        {"a thousand hits, transparent", thousand, vivid, true, 0xD4C86432},
        {"a thousand hits, vibrancy 0", thousand, flat, false, 0xBC855E},
        {"a full cell, far too bright", full, ToneParams{1, 100, 1, 1}, false, 0xFFFFFF},
        {"a full cell, far too bright, transparent", full, ToneParams{1, 100, 0.1, 0}, true, 0xFFFFFFFF},
    };
    for (const ToneCase& c : cases) {
        const std::vector<std::uint32_t> pixels = tone_image(uniform(6, 4, c.cell), c.params, c.transparent);
        for (std::uint32_t pixel : pixels)
            ASSERT_EQ(pixel, c.expected) << c.what << ": " << std::hex << pixel;
    }
}

// One lit cell, the top left of 6 × 4, spread over 3 × 2 pixels of 2 × 2
// cells, by hand. The kernel (sigma 1 cell, taps out to 3) weighs cells at
// 0.5, 1.5 and 2.5 cells from a pixel's centre e^−1/8 = 0.882497, e^−9/8 =
// 0.324652 and e^−25/8 = 0.0439369, and leaves out the taps past the edges.
// Across, pixel 0 takes cells 0 to 3: the lit cell's share 0.882497 / 2.133583
// = 0.413622; pixel 1 all six: 0.0439369 / 2.502172 = 0.0175595; pixel 2
// not cell 0 at all. Down, row 0 as pixel 0, row 1 takes cells 0 to 3 with
// the lit one at the far end: 0.0439369 / 2.133583 = 0.0205930. A thousand
// magenta hits at k = 1, brightness 0.1: a = 0.1 · ln 1001 = 0.690875, and
// with gamma 2.5 each pixel's red and blue are (a · across · down)^0.4:
// 0.425640 (108.5), 0.120284 (30.7), 0.128200 (32.7), 0.0362287 (9.2); no
// green anywhere, the right column black. Transparent, that light is the
// alpha and the colour is magenta itself.
TEST(QualityToneMap, SpreadsOneCellKeepingItsColour)
{
    Histogram histogram(6, 4);
    histogram.set(0, 0, Cell{1000, 255 * 1000, 0, 255 * 1000});
    const ToneParams params{1, 0.1, 2.5, 1};
    EXPECT_EQ(tone_image(histogram, params, false),
              (std::vector<std::uint32_t>{0x6D006D, 0x1F001F, 0, 0x210021, 0x090009, 0}));
    EXPECT_EQ(tone_image(histogram, params, true),
              (std::vector<std::uint32_t>{0x6DFF00FF, 0x1FFF00FF, 0, 0x21FF00FF, 0x09FF00FF, 0}));
}

// The growing image's preview of 2 × 1 pixels from 2 × 2 cells each.
std::vector<std::uint32_t> preview_image(const Histogram& histogram, const ToneParams& params, bool transparent)
{
    std::vector<std::uint32_t> pixels(2);
    preview_rows(histogram, params, 2, transparent, 0, 1, pixels.data());
    return pixels;
}

// By hand, with k = 1, brightness 0.1, gamma 2, each pixel the mean of its
// four cells' light. Pixel 0: one hit of (255, 128, 0), a = 0.1 · ln 2 =
// 0.0693147, and three blue ones, a = 0.1 · ln 4 = 0.138629: alpha 0.051986,
// lift 0.228004, mean colour (1/3, 0.16732, 2/3), so (19.4, 9.7, 38.8), alpha
// 58.1, straight (85, 42.7, 170). Pixel 1: a thousand hits averaging (200,
// 100, 50), a = 0.1 · ln 1001 = 0.690875 (beyond the looked-up counts):
// alpha 0.172719, lift 0.415594, so (83.1, 41.6, 20.8), alpha 106.0.
TEST(QualityPreview, AveragesEachPixelsCellsLightByHand)
{
    Histogram histogram(4, 2);
    histogram.set(0, 0, Cell{1, 255, 128, 0});
    histogram.set(1, 1, Cell{3, 0, 0, 765});
    histogram.set(2, 1, Cell{1000, 200000, 100000, 50000});
    const ToneParams params{1, 0.1, 2, 1};
    EXPECT_EQ(preview_image(histogram, params, false), (std::vector<std::uint32_t>{0x130A27, 0x532A15}));
    EXPECT_EQ(preview_image(histogram, params, true), (std::vector<std::uint32_t>{0x3A552BAA, 0x6AC86432}));
}

// Where the light is even, the preview is the filtered image.
TEST(QualityPreview, MatchesTheFilteredImageOnEvenLight)
{
    const Cell cells[] = {{1, 255, 128, 0}, {1000, 200000, 100000, 50000}};
    for (const Cell& cell : cells)
        for (const bool transparent : {false, true}) {
            const Histogram histogram = uniform(6, 4, cell);
            const ToneParams params{1, 0.1, 2, 0.5};
            std::vector<std::uint32_t> preview(3 * 2);
            preview_rows(histogram, params, 2, transparent, 0, 2, preview.data());
            EXPECT_EQ(preview, tone_image(histogram, params, transparent)) << cell.count << " " << transparent;
        }
}

struct ExposureCase {
    const char* what;
    std::uint32_t red; // every lit cell's colour, in (red, red / 2, 0)
    double brightness;
    double top_light; // a = brightness · log(1 + k · 7) of the top cells
};

// Five lit cells of 1, 1, 1, 7 and 7 hits, one pixel each: the median is 1,
// the top (the 99th percentile, rank 3 of 0 to 4) 7. The knee solves
// log(1 + k) = 0.6 · log(1 + 7k), by hand about k = 16.2 (k = 16 gives 17
// against 17.05). The top pixels' strongest channel m · a^(1/2.5) must reach
// 1: a = m^−2.5, so 1 for white and (255/128)^2.5 = 5.6018 for a colour of
// strongest channel 128; --brightness multiplies it.
TEST(QualityExposure, PutsTheMedianAtTheKneeAndTheTopAtFullLight)
{
    const ExposureCase cases[] = {
        {"white", 255, 1, 1},
        {"half-bright colour", 128, 1, 5.6018},
        {"white, --brightness 2", 255, 2, 2},
    };
    for (const ExposureCase& c : cases) {
        Histogram histogram(5, 3);
        const std::uint32_t counts[5] = {1, 7, 1, 7, 1};
        for (int x = 0; x < 5; x++)
            histogram.set(x, 1, Cell{counts[x], c.red * counts[x], c.red / 2 * counts[x], 0});
        const ToneParams tone = expose(histogram, 1, c.brightness, 2.5, 1);
        EXPECT_NEAR(tone.k, 16.2, 0.1) << c.what;
        EXPECT_NEAR(std::log(1 + tone.k) / std::log(1 + 7 * tone.k), 0.6, 1e-9) << c.what;
        EXPECT_NEAR(tone.brightness * std::log(1 + 7 * tone.k), c.top_light, 1e-4) << c.what;
        EXPECT_EQ(tone.gamma, 2.5);
    }
}

// A histogram of 256 rows of 100 white cells, one a pixel: the exposure reads
// about 64 rows spread evenly, every 4th from row 2. Those hold 97 cells of 1
// hit and 3 of 7 (3 % of the cells read), at places that move from row to
// row; the rows between hold 1 and 40 hits half and half, which the exposure
// must not read. The median read is 1 and the top hundredth 7, so k solves
// log(1 + k) = 0.6 · log(1 + 7k), about 16.2 as above, and the top cells come
// to full light: brightness · log(1 + 7k) = 1.
TEST(QualityExposure, ReadsRowsSpreadEvenlyAndTakesTheTopHundredth)
{
    constexpr std::int64_t kColumns = 100, kRows = 256;
    Histogram histogram(kColumns, kRows);
    for (std::int64_t y = 0; y < kRows; y++)
        for (std::int64_t x = 0; x < kColumns; x++) {
            const bool read = y % 4 == 2;
            const bool high = read ? (x + 7 * y) % 33 == 0 && x < 99 : x % 2 == 0;
            const std::uint32_t count = read ? (high ? 7 : 1) : (high ? 40 : 1);
            histogram.set(x, y, Cell{count, 255 * count, 255 * count, 255 * count});
        }
    const ToneParams tone = expose(histogram, 1, 1, 2.5, 1);
    EXPECT_NEAR(tone.k, 16.2, 0.1);
    EXPECT_NEAR(std::log(1 + tone.k) / std::log(1 + 7 * tone.k), 0.6, 1e-9);
    EXPECT_NEAR(tone.brightness * std::log(1 + 7 * tone.k), 1, 1e-9);
}

// A flame whose every point lands on (0, 0): one cell, the centre one of the
// centre pixel of 5 × 5, takes every sample. The exposure makes that pixel's
// light a' = 9 / m^2.5 (its 3 × 3 cells' mean at full light); the filter
// gives the centre cell the weight w² of the pixel, w = 1 / (1 + 2 (e^−1/4.5
// + e^−4/4.5 + e^−9/4.5 + e^−16/4.5)) = 0.266560, and the pixel's strongest
// channel is m · (a' w²)^(1/2.5) = (9 w²)^0.4 = 0.836243 whatever m: 213.
// Every sample asked for is counted, no more: 50000 × 25 is one whole
// chunk and a short one.
TEST(QualityCalibration, OneCellFlameTakesItsSamplesAndLightsItsPixelByHand)
{
    const FlameSnapshot dot = one_point_flame();
    AccumulationSettings quality;
    quality.samples_per_pixel = 50000;
    quality.view = ViewChoice::saver; // the dot in the middle of its own square view
    for (std::int32_t threads : {1, 2}) {
        quality.threads = threads;
        QualityRenderer renderer(5, 5, quality);
        const std::vector<std::uint32_t>& pixels = renderer.render(dot, 3, 0);
        EXPECT_EQ(renderer.chunks(), 2u);
        EXPECT_EQ(renderer.histogram().hits(), 50000u * 25);
        EXPECT_EQ(renderer.histogram().cell(7, 7).count, 50000u * 25);
        const std::uint32_t centre = pixels[2 * 5 + 2];
        EXPECT_EQ(std::max({centre >> 16, centre >> 8 & 0xFF, centre & 0xFF}), 213u) << std::hex << centre;
    }
}

// A cell stops at kCellCap hits, so its colour sums cannot wrap.
TEST(QualityHistogram, FullCellTakesNoMoreHits)
{
    Histogram histogram(2, 1);
    const std::uint8_t colours[256][3] = {{0, 0, 0}, {255, 254, 1}};
    std::vector<TileHit> hits(kCellCap + 5, tile_hit(hit_record(1, 1)));
    hits.push_back(tile_hit(hit_record(0, 0)));
    histogram.add_tile(0, hits.data(), hits.data() + hits.size(), colours);
    const Cell full = histogram.cell(1, 0);
    EXPECT_EQ(full.count, kCellCap);
    EXPECT_EQ(full.red, 255 * kCellCap);
    EXPECT_EQ(full.green, 254 * kCellCap);
    EXPECT_EQ(full.blue, kCellCap);
    EXPECT_EQ(histogram.cell(0, 0).count, 1u);
    EXPECT_EQ(histogram.hits(), kCellCap + 1);
}

// A cell's hits are packed until the one that would fill its packed count,
// which moves them all on to its wide sums: black ones too (a full packed
// count of black looks like nothing else), and white at the packed sums' limit.
TEST(QualityHistogram, PackedHitsMoveOnWhole)
{
    struct PackedCase {
        const char* what;
        std::uint32_t hits;
        std::uint32_t slot;
    };
    const std::uint8_t colours[256][3] = {{0, 0, 0}, {255, 254, 1}, {255, 255, 255}};
    const PackedCase cases[] = {
        {"black, all packed", kPackedHits - 1, 0},
        {"black, moved on", kPackedHits, 0},
        {"black, moved on and packed again", 2 * kPackedHits + 1, 0},
        {"white, moved on", kPackedHits, 2},
        {"many colours, many moves", 100000, 1},
    };
    for (const PackedCase& c : cases) {
        Histogram histogram(3, 1);
        std::vector<TileHit> hits(c.hits, tile_hit(hit_record(1, c.slot)));
        EXPECT_TRUE(histogram.add_tile(0, hits.data(), hits.data() + hits.size(), colours)) << c.what;
        const Cell cell = histogram.cell(1, 0);
        EXPECT_EQ(cell.count, c.hits) << c.what;
        EXPECT_EQ(cell.red, colours[c.slot][0] * c.hits) << c.what;
        EXPECT_EQ(cell.green, colours[c.slot][1] * c.hits) << c.what;
        EXPECT_EQ(cell.blue, colours[c.slot][2] * c.hits) << c.what;
        EXPECT_EQ(histogram.hits(), c.hits) << c.what;
    }
}

// Emptying rows empties their wide cells and no others, where a block of
// wide cells straddles the edge between two threads' rows.
TEST(QualityHistogram, EmptyingRowsKeepsTheNextRowsWideCells)
{
    Histogram histogram(300, 2); // cells 256 to 511 are one block: the end of row 0, the start of row 1
    const Cell bright{5000, 5000 * 255, 0, 5000};
    const std::pair<int, int> lit[] = {{5, 0}, {299, 0}, {0, 1}, {299, 1}};
    for (const auto& [x, y] : lit)
        histogram.set(x, y, bright);
    histogram.clear(0, 1);
    EXPECT_EQ(histogram.cell(5, 0).count, 0u);
    EXPECT_EQ(histogram.cell(299, 0).count, 0u);
    EXPECT_EQ(histogram.cell(0, 1).red, 5000u * 255);
    EXPECT_EQ(histogram.hits(), 2 * 5000u);
    histogram.clear(1, 2);
    EXPECT_EQ(histogram.hits(), 0u);
}

// Added tile by tile, a cell reports when it reaches the cap: from then on
// the order of its hits matters. The bins hold hits back until they are full,
// and report the cap when they add them.
TEST(QualityHistogram, BinsReportTheCellThatFillsUp)
{
    const std::uint8_t colours[256][3] = {{0, 0, 0}, {255, 254, 1}};
    for (std::uint32_t hits : {kCellCap - 1, kCellCap, kCellCap + 3}) {
        Histogram histogram(2, 1);
        TileBins bins(2, 1000, 2);
        const std::vector<HitRecord> records(hits, hit_record(1, 1));
        bool below_cap = true;
        for (std::uint32_t at = 0; at < hits; at += 700) // runs that fill the bins unevenly, two threads' bins
            below_cap &= bins.drop(at / 700 % 2, records.data() + at, records.data() + std::min(hits, at + 700), 0, 1,
                                   histogram, colours);
        below_cap &= bins.flush(0, histogram, colours);
        below_cap &= bins.flush(1, histogram, colours);
        EXPECT_EQ(below_cap, hits < kCellCap) << hits;
        const Cell cell = histogram.cell(1, 0);
        EXPECT_EQ(cell.count, std::min(hits, kCellCap)) << hits;
        EXPECT_EQ(cell.red, 255 * cell.count) << hits;
        EXPECT_EQ(cell.green, 254 * cell.count) << hits;
        EXPECT_EQ(cell.blue, cell.count) << hits;
        EXPECT_EQ(histogram.cell(0, 0).count, 0u) << hits;
    }
}

// Whatever a bin holds when the render asks, one hit or one short of full, a
// flush adds it; a full bin is added as it fills. Each row of cells here is a
// tile, with hits in a cell of its own, and two threads' bins of 10 hits.
TEST(QualityHistogram, FlushingAddsEveryBinHoweverFewItsHits)
{
    const std::uint8_t colours[256][3] = {{0, 0, 0}, {255, 254, 1}};
    const std::uint32_t counts[] = {1, 2, 9, 10, 11, 21, 0, 1};
    constexpr std::size_t kTiles = std::size(counts);
    Histogram histogram(std::int64_t{kTileCells}, std::int64_t{kTiles});
    TileBins bins(kTileCells * kTiles, 10, 2);
    for (std::int32_t thread : {0, 1}) {
        std::vector<HitRecord> hits;
        for (std::size_t tile = 0; tile < kTiles; tile++)
            hits.insert(hits.end(), counts[tile], hit_record(tile * kTileCells + 3 + std::uint64_t(thread), 1));
        EXPECT_TRUE(bins.drop(thread, hits.data(), hits.data() + hits.size(), 0, kTiles, histogram, colours));
        EXPECT_TRUE(bins.flush(thread, histogram, colours));
    }
    for (std::size_t tile = 0; tile < kTiles; tile++)
        for (std::int64_t x : {3, 4}) {
            const Cell cell = histogram.cell(x, std::int64_t(tile));
            EXPECT_EQ(cell.count, counts[tile]) << "tile " << tile << ", thread " << x - 3;
            EXPECT_EQ(cell.green, 254 * counts[tile]) << "tile " << tile << ", thread " << x - 3;
        }
    std::uint64_t all = 0;
    for (std::uint32_t count : counts)
        all += 2 * count;
    EXPECT_EQ(histogram.hits(), all);
}

// Every point of this flame lands in the centre cell, which fills up partway
// through a chunk, so the order of its hits decides which it keeps (their
// colours wander over half the palette): the render falls back to adding
// them in order and must come out as on one thread.
TEST(QualityHistogram, FullCellGivesTheSameImageOnAnyThreadCount)
{
    FlameSnapshot flame{};
    flame.slots[0].var[0] = 1; // both slots map every point to (0, 0)
    flame.slots[1].var[0] = 1;
    flame.slots[1].color = 1;
    for (int i = 0; i < 100; i++)
        flame.table[i] = i < 50 ? 0 : 1;
    flame.view = DRECT{-1, 1, -1, 1};
    AccumulationSettings quality;
    quality.samples_per_pixel = 1100000; // 4 × 4 pixels: 17.6 million samples, over the cap
    quality.supersample = 1;
    quality.view = ViewChoice::saver;
    std::vector<std::uint32_t> images[3];
    Cell cells[3];
    for (std::int32_t threads = 1; threads <= 3; threads++) {
        quality.threads = threads;
        QualityRenderer renderer(4, 4, quality);
        images[threads - 1] = renderer.render(flame, 5, 0);
        cells[threads - 1] = renderer.histogram().cell(2, 2);
    }
    EXPECT_EQ(cells[0].count, kCellCap);
    for (int t : {1, 2}) {
        EXPECT_EQ(cells[t].count, cells[0].count);
        EXPECT_EQ(cells[t].red, cells[0].red); // the same hits kept
        EXPECT_EQ(cells[t].green, cells[0].green);
        EXPECT_EQ(cells[t].blue, cells[0].blue);
        EXPECT_EQ(images[t], images[0]);
    }
}

TEST(QualityFlags, ParsesTheQualityOptions)
{
    ParseResult bare = parse_options({"--quality", "--seed", "3"});
    ASSERT_EQ(bare.error, "");
    EXPECT_EQ(bare.options.mode, Mode::quality);
    EXPECT_EQ(bare.options.quality.settings.samples_per_pixel, kDefaultSamplesPerPixel);
    EXPECT_EQ(parse_options({"--quality"}).options.quality.settings.samples_per_pixel, kDefaultSamplesPerPixel);
    EXPECT_EQ(parse_options({"--quality", "000000000100"}).options.quality.settings.samples_per_pixel, 100);
    EXPECT_EQ(parse_options({"--quality", "--supersample", "0002"}).options.quality.settings.supersample, 2);
    EXPECT_EQ(bare.options.quality.settings.view, ViewChoice::fit);
    EXPECT_EQ(parse_options({"--quality", "--view=fit"}).options.quality.settings.view, ViewChoice::fit);

    ParseResult full = parse_options({"--quality=250", "--supersample", "2", "--gamma", "1.8", "--brightness=3",
                                      "--vibrancy", "0.5", "--transparent", "--view", "saver", "--threads", "3",
                                      "--max-memory", "100"});
    ASSERT_EQ(full.error, "");
    const AccumulationSettings& q = full.options.quality.settings;
    EXPECT_EQ(q.samples_per_pixel, 250);
    EXPECT_EQ(q.supersample, 2);
    EXPECT_EQ(q.gamma, 1.8);
    EXPECT_EQ(q.brightness, 3.0);
    EXPECT_EQ(q.vibrancy, 0.5);
    EXPECT_TRUE(q.transparent);
    EXPECT_EQ(q.view, ViewChoice::saver);
    EXPECT_EQ(q.threads, 3);
    EXPECT_EQ(full.options.quality.max_memory_mib, 100u);
}

TEST(QualityFlags, RefusesBadValuesNamingTheOption)
{
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--quality", "0"}, "--quality takes samples per pixel, 1 to 100000, not '0'"},
        {{"--quality", "100001"}, "--quality takes"},
        {{"--quality", "ten"}, "--quality takes"},
        {{"--quality", "--supersample", "9"}, "--supersample takes an integer 1 to 8, not '9'"},
        {{"--quality", "--gamma", "0"}, "--gamma takes a number 0.1 to 10, not '0'"},
        {{"--quality", "--gamma", "1e1"}, "--gamma takes"},
        {{"--quality", "--gamma", "2.5.1"}, "--gamma takes"},
        {{"--quality", "--gamma", "."}, "--gamma takes"},
        {{"--quality", "--gamma", "-2"}, "--gamma takes"},
        {{"--quality", "--brightness", "nan"}, "--brightness takes"},
        {{"--quality", "--vibrancy", "1.5"}, "--vibrancy takes a number 0 to 1"},
        {{"--quality", "--threads", "0"}, "--threads takes an integer 1 to 256"},
        {{"--quality", "--max-memory", ""}, "--max-memory takes"},
        {{"--quality", "--transparent=yes"}, "--transparent takes no value"},
        {{"--quality", "--transparent", "--transparent"}, "--transparent given twice"},
        {{"--quality", "--threads"}, "--threads needs a value"},
        {{"--quality", "--view", "Fit"}, "--view takes fit or saver, not 'Fit'"},
        {{"--quality", "--view", ""}, "--view takes fit or saver, not ''"},
        {{"--quality", "--view"}, "--view needs a value: fit or saver"},
        {{"--view", "saver"}, "--view goes only with --quality"},
        {{"--gamma", "2"}, "--gamma goes only with --quality"},
        {{"--transparent"}, "--transparent goes only with --quality"},
        {{"--threads", "2", "--seed", "1"}, "--threads goes only with --quality"},
        {{"--max-memory", "10"}, "--max-memory goes only with --quality"},
        {{"--quality", "--palettes", "p.png"}, "--quality does not go with --palettes"},
    };
    for (const auto& [args, message] : cases) {
        ParseResult result = parse_options(args);
        EXPECT_NE(result.error.find(message), std::string::npos)
            << ::testing::PrintToString(args) << " gave '" << result.error << "'";
    }
}

// Starts the engine as a fresh process would.
void fresh_engine()
{
    p = PRM{};
    for (XFRM& slot : x)
        slot = XFRM{};
    paletteindex = 0;
    firstimage = 1;
}

struct Drawn {
    std::vector<std::uint32_t> pixels;
    FlameSnapshot flame;
    std::uint64_t state;
};

// Images 0 to count − 1 of seed 38 at 64x48; with a quality render (two
// threads) after each image when quality is set.
std::vector<Drawn> draw_sequence(bool quality)
{
    fresh_engine();
    FlameSequence sequence(64, 48, 38);
    AccumulationSettings options;
    options.samples_per_pixel = 8;
    options.threads = 2;
    QualityRenderer renderer(64, 48, options);
    std::vector<Drawn> drawn;
    for (std::uint32_t i = 0; i < 5; i++) {
        const std::vector<std::uint32_t> pixels = sequence.next().pixels();
        const FlameSnapshot flame = snapshot_flame();
        if (quality) {
            renderer.render(flame, 38, i);
            EXPECT_TRUE(renderer.lit()) << "image " << i;
        }
        drawn.push_back({pixels, flame, lrand_state});
    }
    return drawn;
}

// The quality render draws from its own streams: the screen saver's
// generator, and so every later image, is where the plain run leaves it.
TEST(QualitySequence, LeavesEveryLaterImageAsThePlainRunDrawsIt)
{
    const std::vector<Drawn> plain = draw_sequence(false);
    const std::vector<Drawn> quality = draw_sequence(true);
    for (std::size_t i = 0; i < plain.size(); i++) {
        EXPECT_EQ(quality[i].state, plain[i].state) << "image " << i;
        EXPECT_TRUE(quality[i].pixels == plain[i].pixels) << "image " << i;
        EXPECT_EQ(std::memcmp(&quality[i].flame, &plain[i].flame, sizeof(FlameSnapshot)), 0) << "image " << i;
    }
    EXPECT_EQ(plain[4].flame.paletteindex, 5); // the gallery's spiral on the hue circle
}

// A view the flame never reaches: nothing lands, the image is black (alpha 0).
TEST(QualitySequence, FlameOutsideItsViewGivesAnEmptyImage)
{
    fresh_engine();
    FlameSequence sequence(16, 12, 1);
    sequence.next();
    FlameSnapshot flame = snapshot_flame();
    flame.view = DRECT{100, 101, 100, 101};
    AccumulationSettings options;
    options.samples_per_pixel = 4;
    options.threads = 2;
    options.transparent = true;
    options.view = ViewChoice::saver;
    QualityRenderer renderer(16, 12, options);
    const std::vector<std::uint32_t>& pixels = renderer.render(flame, 1, 0);
    EXPECT_FALSE(renderer.lit());
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0u), 16 * 12);
}

// The images before --first run their passes on no pixels: the generator
// and the flame end every image as drawing leaves them, so every later image
// is the one a full run draws.
TEST(QualitySequence, AdvancingLeavesTheEngineAsDrawingDoes)
{
    struct After {
        std::uint64_t state;
        FlameSnapshot flame;
    };
    const auto run = [](bool draw) {
        fresh_engine();
        FlameSequence sequence(64, 48, 7);
        std::vector<After> after;
        for (int i = 0; i < 8; i++) {
            draw ? static_cast<void>(sequence.next()) : sequence.advance();
            after.push_back({lrand_state, snapshot_flame()});
        }
        return std::make_pair(after, sequence.next().pixels());
    };
    const auto drawn = run(true);
    const auto advanced = run(false);
    for (std::size_t i = 0; i < drawn.first.size(); i++) {
        EXPECT_EQ(advanced.first[i].state, drawn.first[i].state) << "image " << i;
        EXPECT_EQ(std::memcmp(&advanced.first[i].flame, &drawn.first[i].flame, sizeof(FlameSnapshot)), 0) << "image " << i;
    }
    EXPECT_TRUE(advanced.second == drawn.second) << "image 8 differs after advancing";
}

// Images go into the windows in turn: after each call the last `windows`
// images are all still there, each as it was drawn. A sequence of no
// windows advances, and refuses to draw.
TEST(QualitySequence, KeepsTheLastImagesInItsWindows)
{
    fresh_engine();
    FlameSequence copied(64, 48, 38, 1);
    std::vector<std::vector<std::uint32_t>> expected;
    for (int i = 0; i < 7; i++)
        expected.push_back(copied.next().pixels());
    for (std::int32_t windows : {2, 4}) {
        fresh_engine();
        FlameSequence sequence(64, 48, 38, windows);
        std::vector<const velk::MemoryWindow*> drawn;
        for (std::size_t i = 0; i < expected.size(); i++) {
            drawn.push_back(&sequence.next());
            for (std::size_t kept = i + 1 - std::min<std::size_t>(i + 1, windows); kept <= i; kept++)
                EXPECT_TRUE(drawn[kept]->pixels() == expected[kept]) << windows << " windows, image " << kept << " after " << i;
        }
    }
    fresh_engine();
    FlameSequence none(64, 48, 38, 0);
    none.advance();
    EXPECT_THROW(none.next(), std::out_of_range);
}

}  // namespace
}  // namespace velk::render

namespace velk::render {
namespace {

// Image `image` of seed grown `step` chunks at a time, developed after each.
std::vector<std::uint32_t> grown(QualityRenderer& renderer, const FlameSnapshot& flame, std::uint32_t image,
                                 std::uint64_t step)
{
    renderer.start(flame, 38, image);
    while (!renderer.complete()) {
        const std::uint64_t before = renderer.chunks_added();
        renderer.add(step);
        EXPECT_EQ(renderer.chunks_added(), std::min(before + step, renderer.chunks()));
        renderer.develop();
    }
    return renderer.develop();
}

// However the samples are cut into steps, and with developments in between, the
// grown image is the whole render's, byte for byte: on one thread, on three
// (the last chunk a short one), and when a cell fills up partway through,
// where the growth must start again in order.
TEST(QualityGrowth, GrowsInStepsToTheWholeRender)
{
    fresh_engine();
    FlameSequence sequence(64, 48, 38);
    for (int i = 0; i < 5; i++)
        sequence.next();
    const FlameSnapshot spiral = snapshot_flame();
    AccumulationSettings quality;
    quality.samples_per_pixel = 700; // 64 × 48 pixels: 2.15 million samples, three chunks
    for (std::int32_t threads : {1, 3}) {
        quality.threads = threads;
        QualityRenderer whole(64, 48, quality);
        QualityRenderer steps(64, 48, quality);
        const std::vector<std::uint32_t> expected = whole.render(spiral, 38, 4);
        EXPECT_EQ(steps.chunks(), 3u);
        EXPECT_EQ(grown(steps, spiral, 4, 1), expected) << threads << " threads";
        EXPECT_EQ(grown(steps, spiral, 4, 2), expected) << threads << " threads, again";
    }
    const FlameSnapshot dot = one_point_flame();
    quality.samples_per_pixel = 1100000; // 4 × 4 pixels: the centre cell fills up with the 16th chunk
    quality.supersample = 1;
    quality.threads = 1;
    QualityRenderer one(4, 4, quality);
    const std::vector<std::uint32_t> expected = one.render(dot, 38, 0);
    quality.threads = 2;
    QualityRenderer two(4, 4, quality);
    EXPECT_EQ(grown(two, dot, 0, 5), expected);
}

// The filter hands the threads blocks of output rows, each filtered a band at
// a time: across every block's edges, and the short block at the bottom, the
// pixels are those of the whole image filtered in one piece.
TEST(QualityFilter, BlocksOfRowsGiveTheImageFilteredWhole)
{
    constexpr std::int32_t kWidth = 24;
    constexpr std::int32_t kHeight = 2 * kFilterBlockRows + 45;
    fresh_engine();
    FlameSequence sequence(kWidth, kHeight, 7);
    sequence.next();
    const FlameSnapshot flame = snapshot_flame();
    for (const std::int32_t threads : {1, 2, 3}) {
        AccumulationSettings options;
        options.samples_per_pixel = 20;
        options.supersample = 2;
        options.threads = threads;
        QualityRenderer renderer(kWidth, kHeight, options);
        const std::vector<std::uint32_t> pixels = renderer.render(flame, 7, 0);
        const Histogram& histogram = renderer.histogram();
        const Kernel kernel = gaussian_kernel(options.supersample, kFilterSigma);
        std::vector<float> across(static_cast<std::size_t>(histogram.rows()) * kWidth * kChannels);
        filter_across(histogram, renderer.tone(), kernel, kWidth, 0, histogram.rows(), across.data());
        std::vector<std::uint32_t> whole(std::size_t{kWidth} * kHeight);
        filter_down(across.data(), 0, histogram.rows(), kernel, renderer.tone(), kWidth, false, 0, kHeight,
                    whole.data());
        EXPECT_EQ(pixels, whole) << threads << " threads";
        EXPECT_GT(std::count_if(pixels.begin() + kFilterBlockRows * kWidth, pixels.end(),
                                [](std::uint32_t pixel) { return pixel != 0; }),
                  kWidth)
            << "the flame lights rows past the first block";
    }
}

}  // namespace
}  // namespace velk::render
