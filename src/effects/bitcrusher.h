#pragma once

#include "effects/dsp_math.h"
#include "params/param_id.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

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

    // A slice in place.
    void process(double* x, std::size_t n) {
        // The hold in locals, which nothing written to the slice can alias.
        double phase = holdPhase;
        double held = heldSample;
        for (std::size_t i = 0; i < n; ++i) {
            const double v = x[i];
            if (advancedHold(phase, holdStep)) {
                // Halves go away from zero, so the grid is symmetric.
                held = roundHalfAway(levels * std::clamp(v, -1.0, 1.0)) / levels;
            }
            x[i] = (held - v) * mix + v;
        }
        holdPhase = phase;
        heldSample = held;
    }
    double process(double x) {
        process(&x, 1);
        return x;
    }

    // Silence: nothing held that could be heard. A silent sample only moves the
    // hold on; capturing silence would hold a zero again (of the input's sign,
    // which the blend never shows: (h - x) mix + x is the same for h = +0 and -0).
    bool silent() const { return heldSample == 0.0; }
    void skipSilentSample() { advanceHold(); }
    // At rest (its amount at 0, nothing heard) it keeps nothing and starts
    // clean: the next sample captures.
    void clearForRest() { reset(); }

private:
    // True when the hold captures at this sample.
    bool advanceHold() { return advancedHold(holdPhase, holdStep); }
    static bool advancedHold(double& phase, double step) {
        phase += step;
        if (phase < 1.0) return false;
        // A step is at most 1, so the phase is below 2 but for rounding at the top.
        phase -= phase < 2.0 ? 1.0 : floorWhole(phase);
        return true;
    }
};

} // namespace zorvane
