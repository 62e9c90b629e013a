#pragma once

#include "effects/building_blocks.h"
#include "effects/dsp_math.h"
#include "effects/pair.h"

#include <cmath>
#include <cstddef>

namespace zorvane {

// The last stage: bypass fade, DC blocking, output gain, soft limiter, the
// non-finite guard and the mono check.
struct OutputStage {
    OnePoleHighPassPair dc;  // 18 Hz, left and right lanes
    double bypassGain = 1.0; // bypass fade level, 0..1
    double outputGain = 1.0; // linear, from "Output"
    Pair outputGainBoth{1.0, 1.0};
    double monoCheckLevel = 0.0; // smoothed mono-check amount, 0..1

    static constexpr double kLimit = 0.95;

    void prepare(double sampleRate) { dc.setCorner(18.0, sampleRate); }

    void reset(bool bypassOn, bool monoCheckOn) {
        dc.reset();
        bypassGain = bypassOn ? 0.0 : 1.0;
        monoCheckLevel = monoCheckOn ? 1.0 : 0.0;
    }

    void updateCoefficients(double outputDb) {
        outputGain = std::pow(10.0, outputDb * 0.05);
        outputGainBoth = splat(outputGain);
    }

    // Silence: the DC blockers at rest on zero, so a silent sample comes out as
    // +0 in both channels; it moves on only the bypass fade and the mono check.
    bool silent() const { return dc.silent(); }
    void skipSilentSample(bool bypassOn, bool monoCheckOn, double smoothingCoef) {
        fadeBypass(bypassOn);
        glideMonoCheck(monoCheckOn, smoothingCoef);
    }

    // A slice in place. Returns the index of the first frame that was not
    // finite, or n: from there on the slice is silence (the fades still move on)
    // and the caller must start the voice and the chain clean.
    std::size_t process(double* left, double* right, std::size_t n, bool bypassOn, bool monoCheckOn,
                        double smoothingCoef) {
        for (std::size_t i = 0; i < n; ++i) {
            Stereo y;
            if (!process(Stereo{left[i], right[i]}, bypassOn, monoCheckOn, smoothingCoef, y)) [[unlikely]] {
                for (std::size_t j = i; j < n; ++j) {
                    if (j != i) skipSilentSample(bypassOn, monoCheckOn, smoothingCoef);
                    left[j] = right[j] = 0.0;
                }
                return i;
            }
            left[i] = y.left;
            right[i] = y.right;
        }
        return n;
    }

    // Returns false when the frame was not finite: `out` is then silence and
    // the caller must clear the voice so the next sample starts clean.
    bool process(Stereo in, bool bypassOn, bool monoCheckOn, double smoothingCoef, Stereo& out) {
        fadeBypass(bypassOn);

        const Pair h = dc.step(Pair{in.left, in.right});
        const Pair limited = kLimit * tanhExpFast(outputGainBoth * h * bypassGain / kLimit);
        // tanhExpFast maps infinities to +-1: a frame that is not finite holds a NaN,
        // the one value that differs from itself.
        if (anyLane(limited != limited)) {
            out = {0.0, 0.0};
            return false;
        }
        double outL = limited[0];
        double outR = limited[1];

        // Off and at rest on 0, the glide stays there and nothing is summed.
        if (monoCheckOn || monoCheckLevel != 0.0) {
            glideMonoCheck(monoCheckOn, smoothingCoef);
            if (monoCheckLevel > 0.0) {
                const double mid = (outL + outR) * 0.5;
                if (monoCheckLevel == 1.0) {
                    outL = outR = mid;
                } else {
                    outL += (mid - outL) * monoCheckLevel;
                    outR += (mid - outR) * monoCheckLevel;
                }
            }
        }
        out = {outL, outR};
        return true;
    }

private:
    // Per sample, independent of the sample rate.
    void fadeBypass(bool bypassOn) {
        // Fully open it stays there: 1 + (1 - 1) x 0.005 is 1.
        if (bypassOn)
            bypassGain *= 0.995;
        else if (bypassGain != 1.0)
            bypassGain += (1.0 - bypassGain) * 0.005;
    }
    void glideMonoCheck(bool on, double smoothingCoef) {
        const double m = on ? 1.0 : 0.0;
        if (monoCheckLevel != m) { // on its target the glide stays there
            monoCheckLevel += (m - monoCheckLevel) * smoothingCoef;
            if (std::fabs(m - monoCheckLevel) < 1e-12) monoCheckLevel = m;
        }
    }
};

} // namespace zorvane
