#pragma once

#include <cmath>

namespace zorvane::test {

// How many units in the last place `got` lies from `truth`, counted in the
// spacing of doubles at the truth's magnitude.
inline double ulpsFrom(double got, long double truth) {
    const double nearest = static_cast<double>(truth);
    const double ulp = std::nextafter(std::fabs(nearest), INFINITY) - std::fabs(nearest);
    return static_cast<double>(std::fabs(static_cast<long double>(got) - truth) / ulp);
}

} // namespace zorvane::test
