// Renders the first image (the preset, 25 passes) at 1920 × 1080 and prints it
// as a PGM mask, white where a point landed: the shape the screen should show.
#include <cstdio>

#include "VelkFlameSS.h"
#include "memory_window.h"

int main()
{
    constexpr std::int32_t kWidth = 1920;
    constexpr std::int32_t kHeight = 1080;
    velk::MemoryWindow window(kWidth, kHeight);
    velk::xres = kWidth;
    velk::yres = kHeight;
    velk::g_hWnd = &window;
    velk::initialize();
    velk::srand(1);
    for (std::uint32_t pass = 0; pass < 25; pass++)
        velk::flame(pass);
    std::printf("P5\n%d %d\n255\n", kWidth, kHeight);
    for (std::uint32_t pixel : window.pixels())
        std::putchar(pixel ? 255 : 0);
    return 0;
}
