// One image's flame as a record of its own: what a renderer other than the
// pass needs to iterate the flame the engine holds.
#pragma once

#include <cstdint>

#include "VelkFlameSS.h"

namespace velk {

// One image's flame as the screen saver draws it: its slots, its selection
// table (which, as the saver fills it, takes the slots in order), its palette
// and its view.
struct FlameSnapshot {
    XFRM slots[kSlots];
    std::int32_t table[kSelectionEntries];
    std::int32_t paletteindex;
    DRECT view;
};

// The flame the engine holds now; valid once the image's pass 0 has run.
FlameSnapshot snapshot_flame();

}  // namespace velk
