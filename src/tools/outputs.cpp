// File names and the palette strip.
#include "outputs.h"

#include <filesystem>
#include <set>

#include "VelkFlameSS.h"
#include "outfile.h"

namespace velk::render {

// Names each rendered image, tests those names before any work starts, and lays the palette table
// out as a block of pixels. The name check builds its paths with image_file_name, so it tests the
// names the run will use as long as both pass the same total.
std::string image_file_name(std::int32_t index, std::int32_t total)
{
    // The width comes from the last index, not the count: total 1000 ends at 999 and keeps three
    // digits, total 1001 needs four.
    std::size_t digits = std::to_string(total > 1 ? total - 1 : 0).size();
    std::string number = std::to_string(index);
    if (digits < 3)
        digits = 3;
    if (number.size() < digits)
        number.insert(0, digits - number.size(), '0');
    return "flame-" + number + ".png";
}

void check_image_names(const std::string& dir, std::int32_t first, std::int32_t total)
{
    std::set<std::string> checked;
    for (std::int32_t i = first; i < total; i++) {
        const std::string name = dir + "/" + image_file_name(i, total);
        // One file made per directory the images land in is enough.
        if (checked.insert(std::filesystem::path(output_target(name)).parent_path().string()).second)
            check_writable(name);
    }
}

std::vector<std::uint32_t> palette_strip(std::int32_t scale)
{
    const std::size_t width = static_cast<std::size_t>(kPaletteEntries * scale);
    std::vector<std::uint32_t> pixels(width * static_cast<std::size_t>(kPalettes * scale));
    for (std::size_t row = 0; row < pixels.size() / width; row++) {
        const auto& colours = palette[row / static_cast<std::size_t>(scale)];
        for (std::size_t column = 0; column < width; column++) {
            // Integer division repeats each entry scale times: at scale 4, columns 8 to 11 all
            // read entry 2.
            const std::uint8_t* rgb = colours[column / static_cast<std::size_t>(scale)];
            pixels[row * width + column] = std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
        }
    }
    return pixels;
}

}  // namespace velk::render
