// How sharp and how clean the --quality filter is for each width: the
// response of the actual kernel (as the render builds it, supersample 3) at
// half the output's Nyquist frequency (detail kept) and its largest response
// over 0.75 to 1.25 cycles a pixel, the band that folds back onto the coarse
// detail from 0 to 0.25 cycles a pixel when the cells are resampled (aliasing).
#include <cmath>
#include <cstdio>

#include "tone_map.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The kernel's normalised response to a cosine of f cycles per output pixel.
double response(const velk::Kernel& kernel, double f)
{
    double sum = 0;
    double total = 0;
    const double factor = static_cast<double>(kernel.factor);
    for (std::size_t j = 0; j < kernel.weights.size(); j++) {
        const double offset = (static_cast<double>(kernel.first) + static_cast<double>(j) + 0.5 - factor / 2) / factor;
        sum += kernel.weights[j] * std::cos(2 * kPi * f * offset);
        total += kernel.weights[j];
    }
    return sum / total;
}

}  // namespace

int main()
{
    std::printf("sigma  taps  kept@0.25  aliasing@0.75-1.25  box: kept %.3f aliasing %.3f\n",
                response(velk::Kernel{3, 0, {1, 1, 1}}, 0.25), [] {
                    double worst = 0;
                    for (double f = 0.75; f <= 1.25; f += 0.001)
                        worst = std::fmax(worst, std::fabs(response(velk::Kernel{3, 0, {1, 1, 1}}, f)));
                    return worst;
                }());
    for (double sigma = 0.25; sigma <= 0.801; sigma += 0.05) {
        const velk::Kernel kernel = velk::gaussian_kernel(3, sigma);
        double worst = 0;
        for (double f = 0.75; f <= 1.25; f += 0.001)
            worst = std::fmax(worst, std::fabs(response(kernel, f)));
        std::printf("%.2f   %4zu  %9.3f  %18.4f\n", sigma, kernel.weights.size(), response(kernel, 0.25), worst);
    }
}
