// Decoding the program's icon file.
#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "icon.h"

namespace velk {
namespace {

// Builds a small icon in memory, checks that decode_icon reads its pixels and refuses altered
// copies, and then decodes the program's own icon. small_icon writes the multi-byte fields low
// byte first through put16 and put32, and the rejection test starts from that same good file. The
// two writers don't check bounds, so the vector must have its full size before they are called.
void put16(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value)
{
    bytes[at] = value & 0xFF;
    bytes[at + 1] = value >> 8 & 0xFF;
}

void put32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value)
{
    put16(bytes, at, value & 0xFFFF);
    put16(bytes, at + 2, value >> 16);
}

// An 8 × 2 icon of 4 bits per pixel. Top row: colours 0 to 7; bottom row:
// colours 8 to 15, its last pixel masked out. Colour n is 0x00n0n0n0 + 1.
std::vector<unsigned char> small_icon()
{
    // The file header and one directory entry take 6 + 16 = 22 bytes, so the colours start at 62,
    // the pixels at 126 and the mask at 134.
    constexpr std::size_t kHeader = 22, kColours = kHeader + 40, kPixels = kColours + 64, kMask = kPixels + 8;
    // Mask rows are padded to 4 bytes, though 8 pixels need only one: 2 rows take 8 bytes, 142 in
    // total.
    std::vector<unsigned char> bytes(kMask + 8, 0);
    put16(bytes, 2, 1);
    put16(bytes, 4, 1);
    bytes[6] = 8;
    bytes[7] = 2;
    put32(bytes, 18, kHeader);
    put32(bytes, kHeader, 40);
    put32(bytes, kHeader + 4, 8);
    // An icon's header counts colour rows and mask rows together: 2 + 2 = 4.
    put32(bytes, kHeader + 8, 4);
    put16(bytes, kHeader + 12, 1);
    put16(bytes, kHeader + 14, 4);
    for (std::uint32_t n = 0; n < 16; n++)
        put32(bytes, kColours + 4 * n, n << 20 | n << 12 | n << 4 | 1);
    const unsigned char bottom_row[4] = {0x89, 0xAB, 0xCD, 0xEF}; // rows are stored bottom first
    const unsigned char top_row[4] = {0x01, 0x23, 0x45, 0x67};
    std::memcpy(&bytes[kPixels], bottom_row, 4);
    std::memcpy(&bytes[kPixels + 4], top_row, 4);
    // The mask is stored bottom row first too, and bit 0 is the rightmost of the 8 pixels, so this
    // hides argb[15].
    bytes[kMask] = 0x01;
    return bytes;
}

TEST(Icon, DecodesTopRowFirstHighNibbleFirstWithTheMaskTransparent)
{
    const std::vector<unsigned char> bytes = small_icon();
    IconImage image;
    ASSERT_TRUE(decode_icon(bytes.data(), bytes.size(), image));
    ASSERT_EQ(image.width, 8);
    ASSERT_EQ(image.height, 2);
    for (std::uint32_t n = 0; n < 15; n++)
        EXPECT_EQ(image.argb[n], 0xFF000000u | n << 20 | n << 12 | n << 4 | 1) << n;
    EXPECT_EQ(image.argb[15] >> 24, 0u) << "masked out";
}

TEST(Icon, RejectsWhatIsNotAnUncompressedIcon)
{
    const std::vector<unsigned char> good = small_icon();
    // Each copy gets a single change, so a refusal can be put down to that change.
    std::vector<std::vector<unsigned char>> bad(4, good);
    bad[0].resize(good.size() - 1);      // mask cut short
    bad[1][2] = 2;                       // a cursor file
    bad[2][22 + 16] = 1;                 // run-length compressed
    put16(bad[3], 22 + 14, 16);          // 16 bits per pixel
    for (std::size_t i = 0; i < bad.size(); i++) {
        IconImage image;
        EXPECT_FALSE(decode_icon(bad[i].data(), bad[i].size(), image)) << i;
    }
}

TEST(Icon, TheProgramsIconIs32By32In16Colours)
{
    IconImage image;
    ASSERT_TRUE(decode_icon(velkflame_ico, velkflame_ico_size, image));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    const std::set<std::uint32_t> colours(image.argb.begin(), image.argb.end());
    EXPECT_GT(colours.size(), 2u);
    EXPECT_LE(colours.size(), 17u) << "16 colours and the transparent one";
}

}  // namespace
}  // namespace velk
