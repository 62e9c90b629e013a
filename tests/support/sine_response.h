#pragma once

// Measures the steady-state response of a filter to a sine, for tests that check
// a filter against its analytic transfer function.

#include <cmath>
#include <complex>
#include <cstddef>

namespace zorvane::test {

// Drives amplitude x sin(2 pi f n) (f in cycles per sample) through `step`, lets
// the start transient die for `settle` samples, then fits y = a sin + b cos by
// least squares over the next `window` samples. Returns (a + j b) / amplitude:
// the complex gain H(f) of a linear system. The fit is exact for any window
// length, so f needs no whole number of periods in it.
template <class Step>
std::complex<double> sineResponse(Step&& step, double f, std::size_t settle, std::size_t window, double amplitude) {
    const double w = 2.0 * 3.141592653589793238462643383280 * f;
    for (std::size_t n = 0; n < settle; ++n)
        step(amplitude * std::sin(w * static_cast<double>(n)));
    double ss = 0.0, sc = 0.0, cc = 0.0, ys = 0.0, yc = 0.0;
    for (std::size_t n = settle; n < settle + window; ++n) {
        const double s = std::sin(w * static_cast<double>(n));
        const double c = std::cos(w * static_cast<double>(n));
        const double y = step(amplitude * s);
        ss += s * s;
        sc += s * c;
        cc += c * c;
        ys += y * s;
        yc += y * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    return {a / amplitude, b / amplitude};
}

inline double decibels(std::complex<double> h) { return 20.0 * std::log10(std::abs(h)); }

} // namespace zorvane::test
