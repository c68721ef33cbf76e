// The image cycle: 25 passes an image, a 5 s hold, a black clear, the next image.
#include "velkflamess.h"

namespace velk {

namespace {

std::uint32_t itercount;      // passes run in the current image: the next pass number
std::int32_t firstloop = 1;   // the next call starts a new image

constexpr std::uint32_t kPassesPerImage = 25;
constexpr std::uint32_t kHoldMilliseconds = 5000;
constexpr std::int32_t kParkX = 10;
constexpr std::int32_t kParkY = 10;

}  // namespace

std::int32_t programdriver(Platform& platform)
{
    if (firstimage) {
        srand(platform.calendar_seconds());
        platform.set_cursor_pos(kParkX, kParkY);
        platform.drop_input();
    }
    if (firstloop) {
        firstloop = 0;
        itercount = 0;
        platform.clear(ClientRes);
    }
    flame(itercount);
    itercount++;
    if (itercount == kPassesPerImage) {
        firstloop = 1;
        platform.sleep(kHoldMilliseconds);
    }
    return 0;
}

}  // namespace velk
