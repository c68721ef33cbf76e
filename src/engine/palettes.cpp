// Placeholder until the palette tables land.
#include "VelkFlameSS.h"

namespace velk {

const std::uint8_t palette[kPalettes][kPaletteEntries][3] = {};

}  // namespace velk
