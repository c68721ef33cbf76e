// The logarithm, exponential and power the toning and the filter take, of our
// own: plain IEEE operations in a fixed order, so every processor and every
// build (native or in a browser) gets the same bits, where the C library picks
// its code by processor and may round the last bit otherwise.
#pragma once

namespace velk {

// ln x within 2 ULP: −inf for ±0, NaN below 0 or for NaN, +inf for +inf.
double tone_log(double x);

// e^x within 2 ULP: +inf above about 709.78, 0 below about −745, NaN for NaN.
double tone_exp(double x);

// x^y as e^(y · ln x), for x >= 0 (0^y is 0 for y > 0): within
// 2 + 2 |y · ln x| ULP, far finer than an 8-bit channel needs.
double tone_pow(double x, double y);

}  // namespace velk
