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
        // States in locals, which nothing written to the slice can alias.
        Pair xPrev = dc.xPrev;
        Pair y = dc.y;
        const Pair a = dc.aBoth;
        const Pair gain = outputGainBoth;
        double bypass = bypassGain;
        double mono = monoCheckLevel;
        const double monoTarget = monoCheckOn ? 1.0 : 0.0;
        std::size_t done = n;
        for (std::size_t i = 0; i < n; ++i) {
            // Per sample, independent of the sample rate. Fully open it stays
            // there: 1 + (1 - 1) x 0.005 is 1.
            if (bypassOn)
                bypass *= 0.995;
            else if (bypass != 1.0)
                bypass += (1.0 - bypass) * 0.005;

            const Pair x{left[i], right[i]};
            y = snapDenormal(a * y + (x - xPrev));
            xPrev = x;
            const Pair limited = kLimit * tanhExpFast(gain * y * bypass / kLimit);
            // tanhExpFast maps infinities to +-1: a frame that is not finite holds a
            // NaN, the one value that differs from itself.
            if (anyLane(limited != limited)) [[unlikely]] {
                done = i;
                break;
            }
            double outL = limited[0];
            double outR = limited[1];

            // Off and at rest on 0, the glide stays there and nothing is summed.
            if (monoCheckOn || mono != 0.0) {
                mono = glidedMonoCheck(mono, monoTarget, smoothingCoef);
                if (mono > 0.0) {
                    const double mid = (outL + outR) * 0.5;
                    if (mono == 1.0) {
                        outL = outR = mid;
                    } else {
                        outL += (mid - outL) * mono;
                        outR += (mid - outR) * mono;
                    }
                }
            }
            left[i] = outL;
            right[i] = outR;
        }
        dc.xPrev = xPrev;
        dc.y = y;
        bypassGain = bypass;
        monoCheckLevel = mono;
        if (done != n) {
            left[done] = right[done] = 0.0;
            for (std::size_t j = done + 1; j < n; ++j) {
                skipSilentSample(bypassOn, monoCheckOn, smoothingCoef);
                left[j] = right[j] = 0.0;
            }
        }
        return done;
    }

    // Returns false when the frame was not finite: `out` is then silence and
    // the caller must clear the voice so the next sample starts clean.
    bool process(Stereo in, bool bypassOn, bool monoCheckOn, double smoothingCoef, Stereo& out) {
        out = in;
        return process(&out.left, &out.right, 1, bypassOn, monoCheckOn, smoothingCoef) == 1;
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
        monoCheckLevel = glidedMonoCheck(monoCheckLevel, on ? 1.0 : 0.0, smoothingCoef);
    }
    static double glidedMonoCheck(double level, double target, double smoothingCoef) {
        if (level != target) { // on its target the glide stays there
            level += (target - level) * smoothingCoef;
            if (std::fabs(target - level) < 1e-12) level = target;
        }
        return level;
    }
};

} // namespace zorvane
