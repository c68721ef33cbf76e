// The program's icon: a Windows icon file, embedded at build time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velk {

// The bytes of res/velkflame.ico.
extern const unsigned char velkflame_ico[];
extern const std::size_t velkflame_ico_size;

// One picture: width × height words 0xAARRGGBB, top row first.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

// Decodes the first picture of an icon file (an uncompressed bitmap of 1, 4 or
// 8 bits per pixel with a colour table, or of 24 or 32 bits, with its
// transparency mask); false if the bytes are not such a file.
bool decode_icon(const unsigned char* data, std::size_t size, IconImage& image);

}  // namespace velk
