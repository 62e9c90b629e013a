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
    double step(double x) { return stepWith(x, z1, z2); }

    // step() on states held elsewhere, so a caller running several steps in a
    // row can keep them in registers and store them once.
    double stepWith(double x, double& s1, double& s2) const {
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

// Two sections in series, run in the lanes of one Pair: lane 0 the first
// section, lane 1 the second, which takes in each output of the first one
// sub-step later than a plain cascade would. Its output for the latest input
// is still there at once: y = b0 x + z1 needs only the state it already has;
// the state update that goes with it waits for the next sub-step. Each lane
// makes the operations of Biquad::step in the same order (the + 0 of z2 aside,
// which the snapping makes up for), so the outputs are the cascade's, bit for
// bit. Two sub-steps cost two lane steps instead of four section steps.
struct BiquadCascade {
    Pair b0{1.0, 1.0}, b1{0.0, 0.0}, b2{0.0, 0.0}, a1{0.0, 0.0}, a2{0.0, 0.0};
    Pair z1{0.0, 0.0}, z2{0.0, 0.0};
    double pending = 0.0; // the first section's last output, not yet in the second's state

    // The two sections' coefficients; the states are left alone (an update the
    // second section still owes is made with the new ones).
    void setSections(const Biquad& first, const Biquad& second) {
        b0 = Pair{first.b0, second.b0};
        b1 = Pair{first.b1, second.b1};
        b2 = Pair{first.b2, second.b2};
        a1 = Pair{first.a1, second.a1};
        a2 = Pair{first.a2, second.a2};
    }
    // A second section at rest with nothing owed takes in the 0 without moving.
    void clearState() {
        z1 = z2 = Pair{0.0, 0.0};
        pending = 0.0;
    }

    // Two sub-steps of the cascade for the inputs x1, x2; returns the second
    // section's output for x2.
    double run(double x1, double x2) {
        Pair s1 = z1, s2 = z2;
        const Pair y1 = laneStep(Pair{x1, pending}, s1, s2);
        const Pair y2 = laneStep(Pair{x2, y1[0]}, s1, s2);
        pending = y2[0];
        z1 = s1;
        z2 = s2;
        return b0[1] * pending + s1[1];
    }

private:
    Pair laneStep(Pair x, Pair& s1, Pair& s2) const {
        const Pair y = b0 * x + s1;
        s1 = snapDenormal(b1 * x - a1 * y + s2);
        s2 = snapDenormal(b2 * x - a2 * y);
        return y;
    }
};

} // namespace zorvane
