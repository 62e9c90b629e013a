#pragma once

#include <cmath>
#include <cstddef>

namespace zorvane {

// An LFO phase in [0, 1) moved on by `samples` steps of `increment` at once,
// for a stage at rest: the sum of the steps, wrapped, instead of each step and
// its wrap (the two agree to rounding, which only a resting stage hears).
inline double phaseAfter(double phase, double increment, std::size_t samples) {
    const double p = phase + static_cast<double>(samples) * increment;
    if (!(p >= 1.0)) return p;
    const double wrapped = p - std::floor(p);
    return wrapped < 1.0 ? wrapped : 0.0;
}

} // namespace zorvane
