// The renderer's own state, kept between passes; visible to its tests.
#pragma once

#include <cstdint>

#include "flame_rules.h"

namespace velk::renderer {

extern std::int32_t xform_distrib[kSelectionEntries]; // selection table: entry → slot, shares by density
extern double size[2];                  // reciprocals of the view's width and height
extern double tpoint[3];                // the point carried from pass to pass

// Fills xform_distrib from the densities of all six slots.
void build_selection_table();

}  // namespace velk::renderer
