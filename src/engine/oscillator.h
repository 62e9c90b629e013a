#pragma once

#include "effects/building_blocks.h"
#include "engine/poly_blep.h"

#include <cmath>
#include <cstdint>

namespace zorvane {

// Main oscillator value at phase p (before it advances) for increment dt.
// 0 SAW UP, 1 SAW DOWN, 2 SINE (not band-limited), 3 SQUARE.
inline double oscillatorValue(std::int32_t waveform, double p, double dt) {
    if (waveform == 2) return std::sin(kTwoPi * p);
    if (waveform == 3) {
        double q = p + 0.5;
        if (q >= 1.0) q -= 1.0;
        return (p < 0.5 ? 1.0 : -1.0) + polyBlep(p, dt) - polyBlep(q, dt);
    }
    const double saw = 2.0 * p - 1.0 - polyBlep(p, dt);
    return waveform == 1 ? -saw : saw;
}

inline double advancePhase(double p, double dt) {
    p += dt;
    return p >= 1.0 ? p - 1.0 : p;
}

} // namespace zorvane
