#pragma once

#include "effects/building_blocks.h"
#include "effects/dsp_math.h"
#include "params/param_id.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zorvane {

// tanh saturation with level correction for high drive, a one-pole low-pass on
// the distorted part only, then a blend with the unfiltered input.
struct DistortionStage {
    double drive = 1.0;           // linear gain, 10^(dB / 20): 1..63.1
    double levelCorrection = 1.0; // sqrt(max(drive / 2, 1))
    OnePoleLowPass toneLowPass;   // "Distortion tone" corner, limited to 0.42 x sr
    double mix = 0.0;             // 0..1
    double sampleRate = 48000.0;
    InputMemo<1> driveMemo;
    InputMemo<1> toneMemo;

    void prepare(double rate);
    void reset();
    void updateCoefficients(const ParamValues& plain);

    // Silence: the tone filter at rest on zero (tanh of a zero is a zero).
    bool silent() const { return toneLowPass.s == 0.0; }
    // At rest (its amount at 0, nothing heard) it keeps nothing.
    void clearForRest() { reset(); }

    // A slice in place.
    void process(double* x, std::size_t n) {
        // The tone filter's state in a local, which nothing written to the slice can alias.
        double s = toneLowPass.s;
        const double c = toneLowPass.c;
        for (std::size_t i = 0; i < n; ++i) {
            const double y = x[i];
            const double d = tanhExpFast(y * drive) / levelCorrection;
            s = snapDenormal(s + (d - s) * c);
            x[i] = (s - y) * mix + y;
        }
        toneLowPass.s = s;
    }
    double process(double y) {
        process(&y, 1);
        return y;
    }
};

} // namespace zorvane
