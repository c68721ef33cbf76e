// Decodes the PNG files velkflame-render writes: 8-bit RGB or RGBA.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DecodedPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bit_depth = 0;
    int color_type = -1;
    std::vector<std::uint32_t> pixels; // row-major, 0x00RRGGBB, or 0xAARRGGBB for RGBA
};

// Reads path; on failure, error holds libpng's reason and the result is empty.
DecodedPng read_png(const std::string& path, std::string& error);
