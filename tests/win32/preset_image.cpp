// Renders the first image, the preset, at 1920 × 1080 as the engine draws it
// after PASSES passes with the generator seeded with SEED (the screen saver
// seeds it with the calendar second of its first idle step). Writes a PPM to
// standard output.
#include <cstdio>
#include <cstdlib>

#include "VelkFlameSS.h"
#include "memory_window.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: preset_image SEED PASSES > image.ppm\n");
        return 2;
    }
    constexpr std::int32_t kWidth = 1920;
    constexpr std::int32_t kHeight = 1080;
    velk::MemoryWindow window(kWidth, kHeight);
    velk::xres = kWidth;
    velk::yres = kHeight;
    velk::g_hWnd = &window;
    velk::initialize();
    velk::srand(static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)));
    const auto passes = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    for (std::uint32_t pass = 0; pass < passes; pass++)
        velk::flame(pass);
    std::printf("P6\n%d %d\n255\n", kWidth, kHeight);
    for (std::uint32_t pixel : window.pixels()) {
        std::putchar(static_cast<int>(pixel >> 16 & 0xFF));
        std::putchar(static_cast<int>(pixel >> 8 & 0xFF));
        std::putchar(static_cast<int>(pixel & 0xFF));
    }
    return 0;
}
