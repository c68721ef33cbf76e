// The flame the engine holds, copied out of its state.
#include "flame_snapshot.h"

#include <algorithm>
#include <iterator>

#include "renderer_detail.h"

namespace velk {

FlameSnapshot snapshot_flame()
{
    FlameSnapshot flame{};
    std::copy(std::begin(x), std::end(x), flame.slots);
    std::copy(std::begin(renderer::xform_distrib), std::end(renderer::xform_distrib), flame.table);
    flame.paletteindex = paletteindex;
    flame.view = bounds;
    return flame;
}

}  // namespace velk
