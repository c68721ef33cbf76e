// How the smooth images frame their flames, through the saver's view and the
// fitted one. Framing: over images 1 to 24 of seeds 7, 11, 13 and 38 at
// 480x270, --quality 30, the share of images whose lit box covers less than
// a quarter of the frame, less than a tenth, and that light under 2 % of
// their pixels. Aspect: the lit box's width over its height for a few flames
// at 640x480, 1280x480 and 480x640, and the light box's (see Framing). With "cost": the fit's share of an
// image's CPU time at 1920x1080 and 3840x2160; with "aspect", the aspect alone. A pixel's value is its largest
// channel, lit above 8; the lit box spans the 1st to the 99th percentile of
// the lit pixels' columns and rows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "flame_camera.h"
#include "quality_render.h"
#include "sequence.h"

namespace {

using velk::render::ViewChoice;

constexpr std::uint32_t kLitAbove = 8;
constexpr std::uint32_t kSeeds[] = {7, 11, 13, 38};
constexpr int kImagesPerSeed = 24;

struct Size {
    std::int32_t width;
    std::int32_t height;
};

// The lit box's sides in pixels, the share of pixels lit, and the light box's
// sides: the 1st to 99th percentile of the columns and rows weighted by the
// pixels' values, which the dim haze about a flame barely moves.
struct Framing {
    double box_width;
    double box_height;
    double lit_share;
    double light_width;
    double light_height;
};

// The span from the 1st to the 99th percentile of the light along one axis, in pixels.
double light_span(const std::vector<double>& light)
{
    double total = 0;
    for (double v : light)
        total += v;
    double run = 0;
    std::size_t low = 0, high = light.size() - 1;
    for (; low < light.size() && run + light[low] <= 0.01 * total; low++)
        run += light[low];
    run = 0;
    for (; high > low && run + light[high] <= 0.01 * total; high--)
        run += light[high];
    return double(high - low + 1);
}

double at_share(std::vector<std::int32_t> values, double share)
{
    const auto n = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n), values.end());
    return values[n];
}

Framing measure(const std::vector<std::uint32_t>& pixels, Size size)
{
    std::vector<std::int32_t> columns, rows;
    std::vector<double> column_light(static_cast<std::size_t>(size.width)), row_light(static_cast<std::size_t>(size.height));
    for (std::int32_t y = 0; y < size.height; y++)
        for (std::int32_t x = 0; x < size.width; x++) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * size.width + x];
            const std::uint32_t value = std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF});
            column_light[static_cast<std::size_t>(x)] += value;
            row_light[static_cast<std::size_t>(y)] += value;
            if (value <= kLitAbove)
                continue;
            columns.push_back(x);
            rows.push_back(y);
        }
    if (columns.empty())
        return Framing{0, 0, 0, 0, 0};
    return Framing{at_share(columns, 0.99) - at_share(columns, 0.01) + 1, at_share(rows, 0.99) - at_share(rows, 0.01) + 1,
                   double(columns.size()) / (double(size.width) * size.height), light_span(column_light),
                   light_span(row_light)};
}

// Image `image` of seed's flame, the engine started as a fresh process starts it.
velk::FlameSnapshot flame_of(std::uint32_t seed, int image)
{
    velk::FlameSequence sequence(640, 480, seed, 0);
    velk::firstimage = 1;
    velk::paletteindex = 0;
    for (int i = 0; i < image; i++)
        sequence.advance();
    return sequence.next_flame();
}

std::vector<velk::FlameSnapshot> flames_of(std::uint32_t seed, int images)
{
    std::vector<velk::FlameSnapshot> flames;
    velk::FlameSequence sequence(640, 480, seed, 0);
    velk::firstimage = 1;
    velk::paletteindex = 0;
    for (int i = 0; i <= images; i++)
        flames.push_back(sequence.next_flame());
    return flames;
}

std::vector<std::uint32_t> render(const velk::FlameSnapshot& flame, std::uint32_t seed, int image, Size size,
                                  ViewChoice view, std::int32_t quality)
{
    velk::render::AccumulationSettings settings;
    settings.samples_per_pixel = quality;
    settings.view = view;
    velk::render::QualityRenderer renderer(size.width, size.height, settings);
    return renderer.render(flame, seed, static_cast<std::uint32_t>(image));
}

const char* name(ViewChoice view)
{
    return view == ViewChoice::fit ? "fit" : "saver";
}

void framing()
{
    const Size size{480, 270};
    for (ViewChoice view : {ViewChoice::saver, ViewChoice::fit}) {
        int quarter = 0, tenth = 0, dim = 0, count = 0;
        std::printf("--view %s, lit box under a quarter:", name(view));
        for (std::uint32_t seed : kSeeds) {
            const std::vector<velk::FlameSnapshot> flames = flames_of(seed, kImagesPerSeed);
            for (int i = 1; i <= kImagesPerSeed; i++) {
                const Framing f = measure(render(flames[i], seed, i, size, view, 30), size);
                const double cover = f.box_width * f.box_height / (double(size.width) * size.height);
                quarter += cover < 0.25;
                tenth += cover < 0.1;
                dim += f.lit_share < 0.02;
                count++;
                if (cover < 0.25)
                    std::printf(" %u/%d", seed, i);
            }
        }
        std::printf("\n--view %-5s %d images at 480x270, --quality 30: lit box under a quarter %.1f %%, under a "
                    "tenth %.1f %%, under 2 %% of pixels lit %.1f %%\n",
                    name(view), count, 100.0 * quarter / count, 100.0 * tenth / count, 100.0 * dim / count);
    }
}

void aspect()
{
    const std::pair<std::uint32_t, int> chosen[] = {{7, 5}, {13, 2}, {38, 4}, {32, 4}, {11, 3}, {11, 8}, {11, 24}};
    const Size sizes[] = {{640, 480}, {1280, 480}, {480, 640}};
    for (ViewChoice view : {ViewChoice::saver, ViewChoice::fit}) {
        for (const auto& [seed, image] : chosen) {
            const velk::FlameSnapshot flame = flame_of(seed, image);
            std::printf("--view %-5s seed %2u image %d: width / height of lit box, light box:", name(view), seed, image);
            double low = 1e9, high = 0, light_low = 1e9, light_high = 0;
            for (const Size& size : sizes) {
                const Framing f = measure(render(flame, seed, image, size, view, 30), size);
                const double ratio = f.box_width / f.box_height;
                const double light_ratio = f.light_width / f.light_height;
                low = std::min(low, ratio);
                high = std::max(high, ratio);
                light_low = std::min(light_low, light_ratio);
                light_high = std::max(light_high, light_ratio);
                std::printf("  %dx%d %.3f %.3f", size.width, size.height, ratio, light_ratio);
            }
            std::printf("  (spread %.1f %%, %.1f %%)\n", 100 * (high / low - 1), 100 * (light_high / light_low - 1));
        }
    }
}

double cpu_seconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

// The fit alone against the whole image, both in the process's CPU time.
void cost()
{
    const Size sizes[] = {{1920, 1080}, {3840, 2160}};
    for (const Size& size : sizes) {
        double fit = 0, image = 0;
        for (int i = 1; i <= 4; i++) {
            const velk::FlameSnapshot flame = flame_of(7, i);
            const double before = cpu_seconds();
            const velk::DRECT view = velk::camera_view(flame, size.width, size.height, ViewChoice::fit);
            fit += cpu_seconds() - before;
            const double start = cpu_seconds();
            render(flame, 7, i, size, ViewChoice::fit, velk::render::kDefaultSamplesPerPixel);
            image += cpu_seconds() - start;
            std::printf("%dx%d seed 7 image %d: view %.3g wide\n", size.width, size.height, i, view.right - view.left);
        }
        std::printf("%dx%d, --quality %d, 4 flames: the fit %.2f ms of CPU a flame, %.3f %% of the image's %.2f s\n",
                    size.width, size.height, velk::render::kDefaultSamplesPerPixel, 1000 * fit / 4,
                    100 * fit / image, image / 4);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const char* part = argc > 1 ? argv[1] : "";
    if (std::strcmp(part, "cost") == 0) {
        cost();
        return 0;
    }
    if (std::strcmp(part, "aspect") != 0)
        framing();
    aspect();
}
