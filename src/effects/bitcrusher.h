#pragma once

#include "effects/dsp_math.h"
#include "params/param_id.h"

#include <algorithm>
#include <cmath>

namespace zorvane {

// Sample-and-hold by a (fractional) rate factor, then rounding to a grid of
// `levels` steps per polarity. The hold keeps running at any dry/wet amount.
struct BitcrusherStage {
    double holdPhase = 1.0;  // [0, 1) after each capture; 1 forces a capture on the next sample
    double heldSample = 0.0; // last quantised value, in [-1, 1]
    double rateFactor = 1.0; // "Rate reduction", 1..48, may be fractional
    double holdStep = 1.0;   // 1 / rateFactor, the phase advance per sample
    double levels = 127.0;   // 2^(bits - 1) - 1: 3..32767
    double mix = 0.0;        // 0..1
    InputMemo<1> bitDepthMemo;

    void prepare(double sampleRate);
    void reset();
    void updateCoefficients(const ParamValues& plain);

    [[gnu::always_inline]] double process(double x) {
        holdPhase += holdStep;
        if (holdPhase >= 1.0) {
            holdPhase -= floorWhole(holdPhase);
            // Halves go away from zero, so the grid is symmetric.
            heldSample = roundHalfAway(levels * std::clamp(x, -1.0, 1.0)) / levels;
        }
        return (heldSample - x) * mix + x;
    }
};

} // namespace zorvane
