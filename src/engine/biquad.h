#pragma once

#include "effects/building_blocks.h"
#include "effects/pair.h"

#include <cmath>

namespace zorvane {

// Second-order section in transposed direct form II. A fresh one passes its
// input unchanged until designed.
struct Biquad {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0; // coefficients
    double z1 = 0.0, z2 = 0.0;                               // states
    // b1, b2 and a1, a2 side by side, set with them (setCoefficients): both states'
    // updates run in the lanes of one Pair.
    Pair feed{0.0, 0.0};
    Pair back{0.0, 0.0};

    void setCoefficients(double nb0, double nb1, double nb2, double na1, double na2) {
        b0 = nb0;
        b1 = nb1;
        b2 = nb2;
        a1 = na1;
        a2 = na2;
        feed = Pair{b1, b2};
        back = Pair{a1, a2};
    }
    void clearState() { z1 = z2 = 0.0; }

    // z1 = b1 x - a1 y + z2 and z2 = b2 x - a2 y, both snapped; the + 0 of the
    // second lane turns only a -0 into +0, which the snapping does anyway.
    [[gnu::always_inline]] double step(double x) { return stepWith(x, z1, z2); }

    // step() on states held elsewhere, so a caller running several steps in a
    // row can keep them in registers and store them once.
    [[gnu::always_inline]] double stepWith(double x, double& s1, double& s2) const {
        const double y = b0 * x + s1;
        const Pair z = snapDenormal(feed * x - back * y + Pair{s2, 0.0});
        s1 = z[0];
        s2 = z[1];
        return y;
    }
};

// Cookbook low-pass; leaves the states alone so a redesign never clicks.
inline void designLowpass(Biquad& f, double frequency, double rate, double q) {
    const double w = kTwoPi * frequency / rate;
    const double c = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    const double n = 1.0 + alpha;
    const double b0 = 0.5 * (1.0 - c) / n;
    f.setCoefficients(b0, 2.0 * b0, b0, -2.0 * c / n, (1.0 - alpha) / n);
}

} // namespace zorvane
