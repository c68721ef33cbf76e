// Decodes the PNG files velkflame-render writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DecodedPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bit_depth = 0;
    int color_type = -1;
    std::vector<std::uint32_t> pixels; // row-major, 0x00RRGGBB
};

// Reads path; on failure, error holds libpng's reason and the result is empty.
DecodedPng read_png(const std::string& path, std::string& error);
