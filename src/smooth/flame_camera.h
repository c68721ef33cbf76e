// The smooth render's camera: the view each image is drawn through, with
// square pixels on any screen shape, fitted to the flame's own points or the
// plain saver's view brought to the screen's shape.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "accumulation_settings.h"
#include "flame_rules.h"
#include "flame_sampler.h"

namespace velk {

// One axis of flame space.
enum class Axis { x, y };

// A closed range along one axis.
struct Span {
    double low;
    double high;
};

// The share of a flame's points the fitted box leaves out on each side along
// each axis (1 in kFitTail): a few far-flung points do not shrink the rest.
constexpr std::uint64_t kFitTail = 100;

// The share of the screen's limiting side the fitted box fills; the rest is margin.
constexpr double kFitFill = 0.9;

// Counted samples of the fit's walk: its tails then hold some 300 points each.
constexpr std::uint64_t kFitSamples = std::uint64_t{1} << 15;

// Cells of each level of the fit's grid along its axis.
constexpr std::int64_t kFitCells = 1 << 16;

// The fit refines its grid until the box spans this many cells, to one
// part in it, or for kFitLevels levels at most.
constexpr std::int64_t kFitResolution = 1024;
constexpr int kFitLevels = 4;

// The narrowest box side the camera frames around a centre c, relative to
// max(1, |c|): the walk in single precision has nothing finer to show.
constexpr double kMinFitExtent = 1e-3;

// Adds to counts[i] the points of one fixed set whose coordinate along axis
// lies in cell i of counts.size() equal cells of span (both ends included);
// points outside span are not counted. Every call counts the same points.
using AxisCounter = std::function<void(Axis axis, Span span, std::vector<std::uint32_t>& counts)>;

// The range along axis from the point set's 1/kFitTail quantile to its
// 1 − 1/kFitTail quantile, to a cell of a grid refined about it from the
// ±kEscape box; nothing if no point lies in the box.
std::optional<Span> robust_span(const AxisCounter& counter, Axis axis);

// The view of width × height square pixels centred on box, at the scale
// where box fills the share `fill` of the side that limits it; a side of box
// narrower than kMinFitExtent is widened to it about its centre.
DRECT frame_box(const DRECT& box, std::int32_t width, std::int32_t height, double fill);

// The view that fits the points counter counts to width × height square
// pixels with a margin, or nothing if no point lies in the ±kEscape box (every
// point a walk counts lies inside it).
std::optional<DRECT> fit_points(const AxisCounter& counter, std::int32_t width, std::int32_t height);

// Counts the flame's points as its fit's walk lands them: kFitSamples counted
// samples from a stream of the fit's own, the same for every flame, on the
// renderer's walkers.
AxisCounter flame_points(const FlameSnapshot& flame);

// The view width × height square pixels show the flame through: fitted to
// its points, or the saver's view whole at the screen's shape (also where
// no point of the flame lands in the ±kEscape box).
DRECT camera_view(const FlameSnapshot& flame, std::int32_t width, std::int32_t height, render::ViewChoice choice);

}  // namespace velk
