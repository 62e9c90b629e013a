#pragma once

#include "effects/building_blocks.h"
#include "effects/dsp_math.h"
#include "engine/prewarp_tan.h"

#include <array>
#include <cmath>

namespace zorvane {

// Coefficients of the four-pole ladder for one output sample (it runs at twice
// the sample rate, so the prewarp uses 2 fs).
struct LadderCoefs {
    double G = 0.0; // g / (1 + g), one-pole gain
    double G2 = 0.0;
    double G3 = 0.0;
    double h = 1.0;          // 1 / (1 + g)
    double k = 0.0;          // resonance feedback, 0..3.94
    double inputGain = 0.55; // 0.55 (1 + 0.18 k): input rises with resonance
    // The two divisions of the saturator, A / (1 + k G^4) and 1 / sqrt(A) for the
    // drive A, taken once per sample instead of on the sub-steps' dependency chain.
    double inputScale = 1.0;
    double outputScale = 1.0;

    static LadderCoefs make(double fc, double sampleRate, double k, double drive, double driveRoot) {
        LadderCoefs c;
        c.setSettings(k, driveRoot);
        c.setCorner(fc, 2.0 * sampleRate, drive);
        return c;
    }

    // The part that follows the resonance and the drive alone: a voice sets it
    // with the settings, not at every sample with the corner.
    void setSettings(double resonance, double driveRoot) {
        k = resonance;
        inputGain = 0.55 * (1.0 + 0.18 * resonance);
        outputScale = 1.0 / driveRoot;
    }

    // The part that follows the corner, for the k already set; `twiceRate` is
    // the ladder's own rate, 2 fs.
    void setCorner(double fc, double twiceRate, double drive) {
        const double g = prewarpTan(kPi * fc / twiceRate);
        G = g / (1.0 + g);
        h = 1.0 / (1.0 + g);
        G2 = G * G;
        G3 = G2 * G;
        const double G4 = G2 * G2;
        inputScale = drive / (1.0 + k * G4);
    }
};

// One sub-step: saturated input with resonance feedback estimated from the
// current states, then four trapezoidal one-pole stages. Returns the 4th stage.
inline double ladderStep(std::array<double, 4>& s, const LadderCoefs& c, double x) {
    const double S = (c.G3 * s[0] + c.G2 * s[1] + c.G * s[2] + s[3]) * c.h;
    double u = tanhFast((c.inputGain * x - c.k * S) * c.inputScale) * c.outputScale;
    // Unrolled, the four stages schedule as one straight chain.
    for (double& si : s) {
        const double v = (u - si) * c.G;
        u = si + v;
        si = snapDenormal(u + v);
    }
    return u;
}

} // namespace zorvane
