#pragma once

#include <cmath>
#include <vector>

namespace zorvane::test {

// How many units in the last place `got` lies from `truth`, counted in the
// spacing of doubles at the truth's magnitude.
inline double ulpsFrom(double got, long double truth) {
    const double nearest = static_cast<double>(truth);
    const double ulp = std::nextafter(std::fabs(nearest), INFINITY) - std::fabs(nearest);
    return static_cast<double>(std::fabs(static_cast<long double>(got) - truth) / ulp);
}

// The largest distance of f(x) from truth(x) over `xs`, and an x where it lies.
struct WorstUlps {
    double ulps = 0.0;
    double at = 0.0;
};
template <class F, class Truth> WorstUlps worstUlps(const std::vector<double>& xs, F f, Truth truth) {
    WorstUlps worst;
    for (const double x : xs) {
        const double e = ulpsFrom(f(x), truth(x));
        if (e > worst.ulps) worst = {e, x};
    }
    return worst;
}

} // namespace zorvane::test
