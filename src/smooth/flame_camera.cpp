// The smooth render's camera: the robust box of a point set found on a
// refined grid, and the view that frames a box in square pixels.
#include "flame_camera.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velk {

namespace {

// The narrowest extent worth framing about centre.
double min_extent(double centre)
{
    return kMinFitExtent * std::max(1.0, std::fabs(centre));
}

// A range along one axis widened to min_extent() about its centre: its centre and extent.
struct Extent {
    double centre;
    double extent;
};

Extent widened(double low, double high)
{
    const double centre = (low + high) / 2;
    return Extent{centre, std::max(high - low, min_extent(centre))};
}

// The first and last cells of a grid that hold the points between the tails.
struct InnerCells {
    std::size_t first;
    std::size_t last;
};

// The first cell where the points from below, `below` of them before the
// grid, pass `tail`, and the last where those from above, `above` past it,
// do; below takes in the cells before the first.
InnerCells inner_cells(const std::vector<std::uint32_t>& counts, std::uint64_t& below, std::uint64_t above,
                       std::uint64_t tail)
{
    std::size_t first = 0;
    while (first + 1 < counts.size() && below + counts[first] <= tail)
        below += counts[first++];
    std::size_t last = counts.size() - 1;
    for (std::uint64_t beyond = above; last > first && beyond + counts[last] <= tail; last--)
        beyond += counts[last];
    return InnerCells{first, last};
}

// The walk's fixed stream: no seed or image of its own, so the fit depends on the flame alone.
constexpr ChunkId kFitStream{0, 0, std::uint64_t{1} << 48};

}  // namespace

std::optional<Span> robust_span(const AxisCounter& counter, Axis axis)
{
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(kFitCells));
    Span span{-kEscape, kEscape};
    std::uint64_t total = 0;
    std::uint64_t below = 0; // points known to lie below span
    for (int level = 0; level < kFitLevels; level++) {
        std::fill(counts.begin(), counts.end(), 0u);
        counter(axis, span, counts);
        const std::uint64_t inside = std::accumulate(counts.begin(), counts.end(), std::uint64_t{0});
        if (level == 0)
            total = inside;
        if (total == 0)
            return std::nullopt;
        const std::uint64_t above = total - std::min(total, below + inside);
        const InnerCells cells = inner_cells(counts, below, above, total / kFitTail);
        const double step = (span.high - span.low) / static_cast<double>(kFitCells);
        span = Span{span.low + static_cast<double>(cells.first) * step,
                    span.low + static_cast<double>(cells.last + 1) * step};
        const bool fine = static_cast<std::int64_t>(cells.last - cells.first + 1) >= kFitResolution;
        if (fine || span.high - span.low < min_extent((span.low + span.high) / 2))
            break;
    }
    return span;
}

DRECT frame_box(const DRECT& box, std::int32_t width, std::int32_t height, double fill)
{
    const Extent across = widened(box.left, box.right);
    const Extent down = widened(box.top, box.bottom);
    const double unit = std::max(across.extent / (fill * width), down.extent / (fill * height)); // flame units a pixel
    const double half_width = unit * width / 2;
    const double half_height = unit * height / 2;
    return DRECT{across.centre - half_width, across.centre + half_width, down.centre - half_height,
                 down.centre + half_height};
}

std::optional<DRECT> fit_points(const AxisCounter& counter, std::int32_t width, std::int32_t height)
{
    const std::optional<Span> across = robust_span(counter, Axis::x);
    const std::optional<Span> down = robust_span(counter, Axis::y);
    if (!across || !down)
        return std::nullopt;
    return frame_box(DRECT{across->low, across->high, down->low, down->high}, width, height, kFitFill);
}

AxisCounter flame_points(const FlameSnapshot& flame)
{
    return [flame, hits = std::vector<HitRecord>(kFitSamples)](Axis axis, Span span,
                                                               std::vector<std::uint32_t>& counts) mutable {
        FlameSnapshot probe = flame;
        const auto cells = static_cast<std::int64_t>(counts.size());
        const bool across = axis == Axis::x;
        probe.view = across ? DRECT{span.low, span.high, -kEscape, kEscape}
                            : DRECT{-kEscape, kEscape, span.low, span.high};
        const WalkPlan plan = plan_walk(probe, across ? Grid{cells, 1} : Grid{1, cells});
        const std::size_t landed = sample_chunk(plan, kFitStream, kFitSamples, hits.data());
        for (std::size_t i = 0; i < landed; i++)
            counts[static_cast<std::size_t>(hits[i] >> 8)]++;
    };
}

DRECT camera_view(const FlameSnapshot& flame, std::int32_t width, std::int32_t height, render::ViewChoice choice)
{
    if (choice == render::ViewChoice::fit)
        if (const std::optional<DRECT> fitted = fit_points(flame_points(flame), width, height))
            return *fitted;
    return frame_box(flame.view, width, height, 1.0);
}

}  // namespace velk
