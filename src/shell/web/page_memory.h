// What a page's module may allocate, and what an image of the wallpaper
// panel or the smooth mode needs: one limit for both.
#pragma once

#include <cstdint>

namespace velk::web {

// A 32-bit page addresses 2 GiB, less the module's own memory and some room
// to grow into.
constexpr std::uint64_t kPageMemoryMib = 1900;

// The bytes an image of width × height needs at its peak on one thread: with
// `quality` samples a pixel its histogram and buffers, or none if quality is
// 0, plus two images of the plain sequence and the output.
std::uint64_t image_memory_bytes(std::int32_t width, std::int32_t height, std::int32_t quality);

}  // namespace velk::web
