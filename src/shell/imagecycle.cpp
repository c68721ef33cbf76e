// The image cycle: an image's passes, a hold (5 s unless set), a black clear,
// the next image.
#include "velkflamess.h"

#include "sequence.h"

namespace velk {

namespace {

std::uint32_t itercount;      // passes run in the current image: the next pass number
std::int32_t firstloop = 1;   // the next call starts a new image

}  // namespace

CycleSettings cycle_settings;

std::uint32_t start_sequence(Platform& platform)
{
    const std::uint32_t seed = cycle_settings.fixed_seed ? cycle_settings.seed : platform.calendar_seconds();
    srand(seed);
    platform.set_cursor_pos(kParkX, kParkY);
    platform.drop_input();
    return seed;
}

std::int32_t programdriver(Platform& platform)
{
    if (firstimage)
        start_sequence(platform);
    if (firstloop) {
        firstloop = 0;
        itercount = 0;
        platform.clear(ClientRes);
    }
    flame(itercount);
    itercount++;
    if (itercount == kPassesPerImage) {
        firstloop = 1;
        platform.sleep(cycle_settings.hold_milliseconds);
    }
    return 0;
}

}  // namespace velk
