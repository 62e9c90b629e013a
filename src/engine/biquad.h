#pragma once

#include "effects/building_blocks.h"

#include <cmath>

namespace zorvane {

// Second-order section in transposed direct form II. A fresh one passes its
// input unchanged until designed.
struct Biquad {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0; // coefficients
    double z1 = 0.0, z2 = 0.0;                               // states

    void clearState() { z1 = z2 = 0.0; }

    double step(double x) {
        const double y = b0 * x + z1;
        z1 = snapDenormal(b1 * x - a1 * y + z2);
        z2 = snapDenormal(b2 * x - a2 * y);
        return y;
    }
};

// Cookbook low-pass; leaves the states alone so a redesign never clicks.
inline void designLowpass(Biquad& f, double frequency, double rate, double q) {
    const double w = kTwoPi * frequency / rate;
    const double c = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    const double n = 1.0 + alpha;
    f.b0 = f.b2 = 0.5 * (1.0 - c) / n;
    f.b1 = 2.0 * f.b0;
    f.a1 = -2.0 * c / n;
    f.a2 = (1.0 - alpha) / n;
}

} // namespace zorvane
