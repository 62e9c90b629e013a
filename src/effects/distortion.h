#pragma once

#include "effects/building_blocks.h"
#include "params/param_id.h"

#include <algorithm>
#include <cmath>

namespace zorvane {

// tanh saturation with level correction for high drive, a one-pole low-pass on
// the distorted part only, then a blend with the unfiltered input.
struct DistortionStage {
    double drive = 1.0;         // linear gain, 10^(dB / 20): 1..63.1
    OnePoleLowPass toneLowPass; // "Distortion tone" corner, limited to 0.42 x sr
    double mix = 0.0;           // 0..1
    double sampleRate = 48000.0;

    void prepare(double rate);
    void reset();
    void updateCoefficients(const ParamValues& plain);

    double process(double y) {
        // Above a drive of 2 the level would climb with the gain; the square root
        // keeps loud settings comparable to quiet ones.
        const double d = std::tanh(y * drive) / std::sqrt(std::max(drive * 0.5, 1.0));
        const double s = toneLowPass.step(d);
        return (s - y) * mix + y;
    }
};

} // namespace zorvane
