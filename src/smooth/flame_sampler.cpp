// The quality render's chaos game.
#include "flame_sampler.h"

#include <algorithm>

#include "renderer_detail.h"
#include "xform_point.h"

namespace velk {

namespace {

// Iterations run, unplotted and uncounted, before a fresh point's first hit.
constexpr int kWarmUp = 20;

// The view and grid as the walk maps points to cells, as the pass maps them
// to pixels: scaled by the reciprocal of the view's extent, truncated, the far
// edges clamped to the last column and row.
struct CellMap {
    DRECT view;
    double size[2];
    double columns;
    double rows;
    std::int64_t last_column;
    std::int64_t last_row;
    std::int64_t stride;

    CellMap(const DRECT& v, Grid grid)
        : view(v), size{1 / (v.right - v.left), 1 / (v.bottom - v.top)},
          columns(static_cast<double>(grid.columns)), rows(static_cast<double>(grid.rows)),
          last_column(grid.columns - 1), last_row(grid.rows - 1), stride(grid.columns)
    {
    }

    bool inside(const double point[3]) const
    {
        return view.left <= point[0] && point[0] <= view.right && view.top <= point[1] && point[1] <= view.bottom;
    }

    std::uint64_t cell(const double point[3]) const
    {
        const auto px = static_cast<std::int64_t>(columns * (point[0] - view.left) * size[0]);
        const auto py = static_cast<std::int64_t>(rows * (point[1] - view.top) * size[1]);
        return static_cast<std::uint64_t>(std::min(py, last_row) * stride + std::min(px, last_column));
    }
};

// The palette slot of a colour coordinate, as the screen saver picks it.
std::uint32_t colour_slot(double colour)
{
    const std::int64_t slot = static_cast<std::int64_t>(colour * 256);
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(slot, 0, kPaletteEntries - 1));
}

class Walk {
public:
    Walk(const FlameSnapshot& flame, SampleStream& stream, std::uint64_t warm_up_budget)
        : flame_(flame), stream_(stream), warm_up_left_(warm_up_budget)
    {
    }

    // A fresh random point, warmed up; false once the warm-up budget is spent.
    bool restart()
    {
        while (warm_up_left_ >= kWarmUp) {
            warm_up_left_ -= kWarmUp;
            point_[0] = stream_.unit() * 2 - 1;
            point_[1] = stream_.unit() * 2 - 1;
            point_[2] = stream_.unit();
            int i = 0;
            while (i < kWarmUp && !escaped(point_)) {
                step();
                i++;
            }
            if (i == kWarmUp && !escaped(point_))
                return true;
        }
        return false;
    }

    void step() { xform_point(flame_.slots[flame_.table[stream_.below(100)]], point_); }

    const double* point() const { return point_; }

private:
    const FlameSnapshot& flame_;
    SampleStream& stream_;
    std::uint64_t warm_up_left_;
    double point_[3] = {0, 0, 0};
};

}  // namespace

FlameSnapshot snapshot_flame()
{
    FlameSnapshot flame;
    std::copy(std::begin(x), std::end(x), flame.slots);
    std::copy(std::begin(renderer::xform_distrib), std::end(renderer::xform_distrib), flame.table);
    flame.paletteindex = paletteindex;
    flame.view = bounds;
    return flame;
}

std::size_t sample_chunk(const FlameSnapshot& flame, Grid grid, SampleStream& stream, std::uint64_t samples,
                         HitRecord* hits)
{
    const CellMap map(flame.view, grid);
    Walk walk(flame, stream, samples + kWarmUp);
    HitRecord* next = hits;
    if (!walk.restart())
        return 0;
    for (std::uint64_t n = 0; n < samples; n++) {
        if (escaped(walk.point()) && !walk.restart())
            break;
        walk.step();
        const double* point = walk.point();
        if (map.inside(point))
            *next++ = hit_record(map.cell(point), colour_slot(point[2]));
    }
    return static_cast<std::size_t>(next - hits);
}

}  // namespace velk
