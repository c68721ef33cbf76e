// What velkflame-render writes besides the flames' pixels: file names and the palette strip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velk::render {

// "flame-007.png": the index with as many digits as the last index of total
// needs, at least three.
std::string image_file_name(std::int32_t index, std::int32_t total);

// Checks the names of images first to total - 1 in dir before anything is
// rendered, and that each directory they land in takes a file. Throws
// WriteError for the first that is not a regular file or cannot be written.
void check_image_names(const std::string& dir, std::int32_t first, std::int32_t total);

// The palette table as pixels (0x00RRGGBB, row-major), 256 × scale wide and
// 12 × scale high: palette p's entry e fills the scale × scale block at
// column e × scale, row p × scale.
std::vector<std::uint32_t> palette_strip(std::int32_t scale);

}  // namespace velk::render
