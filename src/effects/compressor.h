#pragma once

#include "effects/building_blocks.h"
#include "effects/dsp_math.h"
#include "params/param_id.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zorvane {

// Gain change in dB for a level `overDb` above the threshold: a 6 dB soft knee
// (quadratic between -3 and +3 dB) joining the straight 1/ratio line.
// `slope` is 1 / ratio - 1, the line's gain change per dB over.
inline double compressorGainChangeDbOnSlope(double overDb, double slope) {
    if (overDb <= -3.0) return 0.0;
    if (overDb >= 3.0) return slope * overDb;
    const double k = overDb + 3.0;
    return slope * k * k / 12.0;
}

inline double compressorGainChangeDb(double overDb, double ratio) {
    return compressorGainChangeDbOnSlope(overDb, 1.0 / ratio - 1.0);
}

// Feed-forward peak compressor, stereo linked: one envelope on max(|L|, |R|) and
// one gain for both channels. The dry/wet amount blends the gain itself.
struct CompressorStage {
    double sampleRate = 48000.0;
    double envelope = 0.0;    // linked peak envelope, linear
    double thresholdDb = 0.0; // -48..0 dB
    double ratio = 1.0;       // 1..20
    double slope = 0.0;       // 1 / ratio - 1
    double attackCoef = 0.0;  // exp(-1 / (sr x attack))
    double releaseCoef = 0.0; // exp(-1 / (sr x release))
    double makeupDb = 0.0;    // 0..18 dB
    double mix = 0.0;         // 0..1
    // Held-over results of the per-sample log10 and pow: a settled envelope or a
    // signal below the knee repeats the same argument sample after sample.
    double envelopeDb = 0.0;
    double gain = 1.0;
    InputMemo<1> envelopeDbMemo;
    InputMemo<1> gainMemo;
    InputMemo<1> attackMemo;
    InputMemo<1> releaseMemo;

    void prepare(double rate);
    void reset();
    void updateCoefficients(const ParamValues& plain);

    // Silence: the envelope at rest on zero, where a silent sample leaves it.
    bool silent() const { return envelope == 0.0; }
    // At rest (its amount at 0, nothing heard) it keeps nothing.
    void clearForRest() { reset(); }

    // A slice in place.
    void process(double* left, double* right, std::size_t n) {
        // The follower in a local, which nothing written to the slice can alias.
        double e = envelope;
        for (std::size_t i = 0; i < n; ++i) {
            const double peak = std::max(std::fabs(left[i]), std::fabs(right[i]));
            const double k = peak > e ? attackCoef : releaseCoef;
            e = snapDenormal(peak + (e - peak) * k);
            if (!(mix > 0.0)) continue;

            // Silence reads as -240 dB rather than -inf.
            const double level = std::max(e, 1e-12);
            if (envelopeDbMemo.changed({level})) envelopeDb = 20.0 * log10Fast(level);
            const double over = envelopeDb - thresholdDb;
            const double change = compressorGainChangeDbOnSlope(over, slope);
            const double exponent = (change + makeupDb) * 0.05;
            if (gainMemo.changed({exponent})) gain = exp10Fast(exponent);
            const double g = (gain - 1.0) * mix + 1.0;
            left[i] *= g;
            right[i] *= g;
        }
        envelope = e;
    }
    Stereo process(Stereo in) {
        process(&in.left, &in.right, 1);
        return in;
    }
};

} // namespace zorvane
