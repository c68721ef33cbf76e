// Nanoseconds per iteration of flame() at 1920 × 1080, each beside its floor:
// the chained math-library calls its variation needs, or the loop's skeleton.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "VelkFlameSS.h"
#include "memory_window.h"
#include "renderer_detail.h"
#include "sequence.h"

namespace {

using namespace velk;

constexpr std::int32_t kWidth = 1920;
constexpr std::int32_t kHeight = 1080;

MemoryWindow& screen()
{
    static MemoryWindow window(kWidth, kHeight);
    return window;
}

void use_screen()
{
    xres = kWidth;
    yres = kHeight;
    g_hWnd = &screen();
}

// Whether the current image's point is still inside the escape box.
bool still_running()
{
    return std::fabs(renderer::tpoint[0]) <= 1000000 && std::fabs(renderer::tpoint[1]) <= 1000000;
}

// Loads the preset and runs its first pass.
void start_preset()
{
    use_screen();
    for (XFRM& slot : x)
        slot = XFRM{};
    initialize();
    firstimage = 1;
    velk::srand(1);
    flame(0);
}

// Starts a random flame of variation ivar (−1: mixed, each slot its own) whose
// point stays in the box for a whole image and which, when mixed, uses at least
// three different variations.
void start_random(std::int32_t ivar)
{
    use_screen();
    initialize(); // for p.iter
    for (std::uint32_t seed = 1;; seed++) {
        firstimage = 0;
        velk::srand(seed);
        random_xform(ivar);
        firstimage = 1; // keep this flame for pass 0
        for (std::uint32_t pass = 0; pass < kPassesPerImage; pass++)
            flame(pass);
        if (!still_running())
            continue;
        if (ivar < 0) {
            int distinct = 0;
            for (int k = 0; k < kVariations; k++)
                for (int i = 0; i < p.active; i++)
                    if (x[i].var[k] > 0) {
                        distinct++;
                        break;
                    }
            if (distinct < 3)
                continue;
        }
        return;
    }
}

void report_per_iteration(benchmark::State& state, double iterations_per_call)
{
    state.counters["ns/iter"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * iterations_per_call,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void run_passes(benchmark::State& state)
{
    std::uint32_t pass = 1;
    for (auto _ : state) {
        flame(pass);
        pass = pass % 24 + 1;
    }
    report_per_iteration(state, p.iter);
}

void BM_Preset(benchmark::State& state)
{
    start_preset();
    run_passes(state);
}

void BM_Variation(benchmark::State& state)
{
    start_random(static_cast<std::int32_t>(state.range(0)));
    run_passes(state);
}

void BM_Mixed(benchmark::State& state)
{
    start_random(-1);
    run_passes(state);
}

// The affine images (tx, ty) that one pass of the current flame feeds its
// variations, replayed from the pass's draws and observed points.
struct Arguments {
    std::vector<double> tx, ty;
};

Arguments record_arguments()
{
    std::vector<double> points{renderer::tpoint[0], renderer::tpoint[1]};
    const std::uint64_t state = lrand_state;
    flame_observed(
        1, [](const double point[3], void* out) {
            static_cast<std::vector<double>*>(out)->insert(static_cast<std::vector<double>*>(out)->end(), point, point + 2);
        },
        &points);
    Arguments arguments;
    std::uint64_t replay = state;
    for (std::size_t i = 0; i + 2 < points.size(); i += 2) {
        const XFRM& slot = x[renderer::xform_distrib[static_cast<std::uint32_t>(next_draw(replay)) % 100]];
        arguments.tx.push_back(slot.c[0][0] * points[i] + slot.c[1][0] * points[i + 1] + slot.c[2][0]);
        arguments.ty.push_back(slot.c[0][1] * points[i] + slot.c[1][1] * points[i + 1] + slot.c[2][1]);
    }
    return arguments;
}

// All bits zero, read at run time so the compiler cannot drop the links below.
double link_mask;
volatile double zero_bits = 0.0;

// a, made to wait for `previous` at the cost of two bit operations: its bits
// or'ed with those of previous and'ed with all zeros, so its value is a's.
inline double after(double a, double previous)
{
#if defined(__SSE2__)
    const __m128d masked = _mm_and_pd(_mm_set_sd(previous), _mm_set_sd(link_mask));
    return _mm_cvtsd_f64(_mm_or_pd(_mm_set_sd(a), masked));
#else
    return a + 0.0 * previous;
#endif
}

// The floors. Each chains its calls, every argument waiting for the previous
// result, over the arguments that the flame of that variation feeds them in
// one pass: the library's cost grows with the size of the argument (sin and
// cos past about 2.4, say). `start` loads that flame.
template <class Chain>
void run_floor(benchmark::State& state, void (*start)(), Chain chain)
{
    link_mask = zero_bits;
    start();
    const Arguments arguments = record_arguments();
    const std::size_t n = arguments.tx.size();
    double v = 0.3;
    for (auto _ : state)
        for (std::size_t i = 0; i < n; i++)
            v = chain(arguments.tx[i], arguments.ty[i], v);
    benchmark::DoNotOptimize(v);
    report_per_iteration(state, static_cast<double>(n));
}

void start_sinusoidal() { start_random(1); }
void start_swirl() { start_random(3); }
void start_horseshoe() { start_random(4); }
void start_polar() { start_random(5); }

// The preset's slots are linear and sinusoidal: sin(tx), sin(ty).
void BM_FloorTwoSin(benchmark::State& state)
{
    run_floor(state, start_preset, [](double tx, double ty, double v) {
        return std::sin(after(ty, std::sin(after(tx, v))));
    });
}

void BM_FloorTwoSinSinusoidal(benchmark::State& state)
{
    run_floor(state, start_sinusoidal, [](double tx, double ty, double v) {
        return std::sin(after(ty, std::sin(after(tx, v))));
    });
}

// Swirl: sin and cos of r2 = tx² + ty².
void BM_FloorSinCos(benchmark::State& state)
{
    run_floor(state, start_swirl, [](double tx, double ty, double v) {
        const double r2 = tx * tx + ty * ty;
        return std::cos(after(r2, std::sin(after(r2, v))));
    });
}

// Horseshoe: the angle atan2(tx, ty), then its sin and cos.
void BM_FloorAtan2SinCos(benchmark::State& state)
{
    run_floor(state, start_horseshoe, [](double tx, double ty, double v) {
        const double a = std::atan2(after(tx, v), ty);
        return std::cos(after(a, std::sin(a)));
    });
}

// Polar: atan2(tx, ty) and sqrt(tx² + ty²).
void BM_FloorAtan2Sqrt(benchmark::State& state)
{
    run_floor(state, start_polar, [](double tx, double ty, double v) {
        return std::sqrt(after(tx * tx + ty * ty, std::atan2(after(tx, v), ty)));
    });
}

// The loop's skeleton: one draw, the table lookup, the colour update, the
// affine map, the bounds test and the pixel store, over the linear flame.
void BM_FloorSkeleton(benchmark::State& state)
{
    start_random(0);
    std::uint32_t* pixels = screen().obtain();
    std::uint32_t colours[kPaletteEntries] = {};
    double point[3] = {renderer::tpoint[0], renderer::tpoint[1], renderer::tpoint[2]};
    for (auto _ : state) {
        for (std::int32_t i = 0; i < p.iter; i++) {
            const XFRM& slot = x[renderer::xform_distrib[static_cast<std::uint32_t>(_lrand()) % 100]];
            point[2] = (point[2] + slot.color) * 0.5;
            const double tx = slot.c[0][0] * point[0] + slot.c[1][0] * point[1] + slot.c[2][0];
            const double ty = slot.c[0][1] * point[0] + slot.c[1][1] * point[1] + slot.c[2][1];
            point[0] = tx;
            point[1] = ty;
            if (bounds.left <= tx && tx <= bounds.right && bounds.top <= ty && ty <= bounds.bottom) {
                int px = static_cast<int>(kWidth * (tx - bounds.left) * renderer::size[0]);
                int py = static_cast<int>(kHeight * (ty - bounds.top) * renderer::size[1]);
                px = px < kWidth ? px : kWidth - 1;
                py = py < kHeight ? py : kHeight - 1;
                int colour = static_cast<int>(point[2] * 256);
                colour = colour < 255 ? colour : 255;
                pixels[py * kWidth + px] = colours[colour];
            }
        }
    }
    benchmark::DoNotOptimize(point);
    report_per_iteration(state, p.iter);
}

}  // namespace

BENCHMARK(BM_Preset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorTwoSin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Variation)->ArgName("linear")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Variation)->ArgName("spherical")->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Variation)->ArgName("bent")->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorSkeleton)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Variation)->ArgName("sinusoidal")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorTwoSinSinusoidal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Variation)->ArgName("swirl")->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorSinCos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Variation)->ArgName("horseshoe")->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorAtan2SinCos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Variation)->ArgName("polar")->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorAtan2Sqrt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mixed)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
