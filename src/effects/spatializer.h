#pragma once

#include "effects/building_blocks.h"
#include "effects/dsp_math.h"
#include "effects/pair.h"
#include "params/param_id.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

namespace zorvane {

// Schroeder allpass with gain 0.6; its delay is the line's length.
struct SchroederAllpass {
    DelayLine line; // only its whole length is ever read

    bool allocate(std::size_t length) { return line.allocate(length); }
    void release() { line.release(); }
    void clear() { line.clear(); }
    std::size_t size() const { return line.size(); }

    double process(double x) {
        const double out = line.oldest() - 0.6 * x;
        line.write(x + 0.6 * out);
        return out;
    }
};

// Places the finished stereo image: width (M/S or Haas widening), pan with
// crossfeed, and distance (low-pass, quieter direct sound, early reflections).
// Every buffer and filter runs every sample in every mode, so a mode or setting
// change never starts from stale state - unless the stage passes its input
// unchanged long enough to rest (EffectsChain), and then it starts clean.
struct SpatializerStage {
    SchroederAllpass decorrelatorA; // diffusers for widening above 100 %
    SchroederAllpass decorrelatorB;
    DelayLine haasLeft; // upper band of each channel
    DelayLine haasRight;
    double haasTargetLeft = 0.0; // samples
    double haasTargetRight = 0.0;
    double haasDelayLeft = 0.0; // smoothed, samples
    double haasDelayRight = 0.0;
    DelayLine reflections; // mid signal for the early reflections
    // 180 Hz, two stages in series: lane 0 the mid signal, lane 1 the side signal.
    std::array<OnePoleHighPassPair, 2> crossover;
    Pair depthLow{}; // distance low-pass states, left and right lanes
    double sampleRate = 48000.0;
    double width = 1.0;     // 0..2
    double position = 0.0;  // -1..1
    double depth = 0.0;     // 0..1
    double mix = 1.0;       // 0..1
    double depthCoef = 1.0; // distance low-pass, 18 kHz at depth 0 to 2.8 kHz at full depth
    Pair depthCoefBoth{1.0, 1.0};
    double tapEarly = 0.0; // reflection taps in samples: 14, 27 and 43 ms
    double tapMiddle = 0.0;
    double tapLate = 0.0;
    // The same taps and the Haas targets as DelayLine::wholeDelay gives them (0
    // unless whole; a Haas delay of 1 sample or less is a blend, so 0 there too).
    std::array<std::size_t, 3> wholeTaps{};
    bool wholeReflectionTaps = false; // all three
    std::size_t haasWholeLeft = 0;
    std::size_t haasWholeRight = 0;
    double modeTarget = 0.0; // 1 "HAAS", 0 "M/S SAFE"
    double modeLevel = 0.0;  // smoothed mode
    double smoothing = 0.0;  // 5 ms glide for the Haas delays and the mode
    bool primed = false;     // the first refresh after a reset has set delays and mode
    bool gliding = true;     // the mode or a Haas delay is off its target (looked at by each refresh)
    bool neutral = true;     // width 100 %, position 0, depth 0: M/S SAFE returns its input
    // Worked out whenever what they follow from moves (the settings, the mode's glide).
    bool depthHeard = false; // depth > 0
    bool haasHeard = false;  // modeLevel > 0
    bool passesInput = true; // mix 0, or all M/S SAFE and neutral: process() returns its input
    // Derived at the control update from position and depth.
    double panCross = 0.0;   // sin(|position| x pi / 2): share of the far channel crossfed
    double panFar = 1.0;     // cos of the same angle: what is left of the far channel
    double panNorm = 1.0;    // sqrt(1 + panCross), divides both
    double depthDry = 1.0;   // 1 - 0.45 depth
    double depthNorm = 1.0;  // 1 + 0.45 depth
    double depthEarly = 0.0; // 0.32 depth: level of the early reflections
    // depth, depthDry and depthNorm in both lanes.
    Pair depthBoth{};
    Pair depthDryBoth{1.0, 1.0};
    Pair depthNormBoth{1.0, 1.0};
    InputMemo<1> panMemo;
    InputMemo<1> depthMemo;

    // Sizes every line for `rate`; false when the memory is refused.
    bool prepare(double rate);
    void release();
    void reset();
    void updateCoefficients(const ParamValues& plain);

    // Silence: the crossover and the distance filter at rest on zero (the lines
    // are watched by the chain). A silent sample moves on only the glides of
    // the mode and the Haas delays.
    bool silent() const {
        return crossover[0].silent() && crossover[1].silent() && depthLow[0] == 0.0 && depthLow[1] == 0.0;
    }
    void skipSilentSample() { glide(); }
    // Passing its input unchanged with no glide under way, it has nothing to
    // be heard: it may rest, with every line and filter cleared.
    bool inaudible() const { return passesInput && !gliding; }
    void clearForRest() {
        const bool wasPrimed = primed;
        reset();
        primed = wasPrimed;
    }
    std::size_t longestLine() const {
        return std::max({decorrelatorA.size(), decorrelatorB.size(), haasLeft.size(), reflections.size()});
    }

    // A slice in place.
    void process(double* left, double* right, std::size_t n) {
        // The filters' states in locals, which nothing written to the lines or
        // the slice can alias.
        std::array<OnePoleHighPassPair, 2> cross = crossover;
        Pair low = depthLow;
        for (std::size_t i = 0; i < n; ++i) {
            const double a = left[i];
            const double b = right[i];
            const double mid = (a + b) * 0.5;
            const double side = (a - b) * 0.5;
            const Pair high = cross[1].step(cross[0].step(Pair{mid, side}));
            const double midHigh = high[0];
            const double sideHigh = high[1];
            // Both diffusers take the upper mid band: A in lane 0, B in lane 1.
            const Pair diffused = decorrelate(midHigh);
            const double dA = diffused[0];
            const double dB = diffused[1];

            // The taps are read before this sample is written; without depth nobody hears them.
            double er = 0.0;
            if (depthHeard) {
                const bool whole = wholeReflectionTaps;
                const double r14 = whole ? reflections.tap(wholeTaps[0]) : reflections.read(tapEarly);
                const double r27 = whole ? reflections.tap(wholeTaps[1]) : reflections.read(tapMiddle);
                const double r43 = whole ? reflections.tap(wholeTaps[2]) : reflections.read(tapLate);
                er = 0.3 * r27 + 0.5 * r14 + 0.2 * r43;
            }
            reflections.put(snapDenormal(mid));

            // M/S SAFE: the mid signal is never touched by the width.
            const double side2 =
                width <= 1.0 ? side * width : side + (width - 1.0) * (sideHigh + (dA - dB) * 0.5 * 0.85);
            const double msL = mid + side2;
            const double msR = mid - side2;

            glide();

            // The Haas lines always glide and record; they are read only when HAAS is heard.
            const double highL = midHigh + sideHigh;
            const double highR = midHigh - sideHigh;
            double uL = 0.0, uR = 0.0;
            if (haasHeard) {
                uL = haasUpperBand(haasLeft, haasDelayLeft, highL, haasDelayLeft == haasTargetLeft ? haasWholeLeft : 0);
                uR = haasUpperBand(haasRight, haasDelayRight, highR,
                                   haasDelayRight == haasTargetRight ? haasWholeRight : 0);
            }
            const Pair highs = snapDenormal(Pair{highL, highR});
            haasLeft.put(highs[0]);
            haasRight.put(highs[1]);

            Pair y{msL, msR};
            if (haasHeard) {
                // Each channel keeps its low band undelayed and gets its delayed upper band.
                const double hL = a - highL + uL;
                const double hR = b - highR + uR;
                const double hSide = (hL - hR) * 0.5;
                const double hMid = (hL + hR) * 0.5;
                const double hSide2 = width <= 1.0 ? hSide * width : hSide + (width - 1.0) * (uL - uR) * 0.5;
                const Pair haas{hMid + hSide2, hMid - hSide2};
                y = modeLevel == 1.0 ? haas : y + (haas - y) * modeLevel;
            }

            low = snapDenormal(low + (y - low) * depthCoefBoth);

            // Every state has moved; what follows only shapes this sample's output.
            if (passesInput) continue;

            if (depthHeard) y = ((y + (low - y) * depthBoth) * depthDryBoth + depthEarly * er) / depthNormBoth;
            double L = y[0];
            double R = y[1];

            // Pan: the far channel is crossfed into the near one instead of being dropped.
            if (position > 0.0) {
                R = (R + panCross * L) / panNorm;
                L = L * panFar / panNorm;
            } else if (position < 0.0) {
                L = (L + panCross * R) / panNorm;
                R = R * panFar / panNorm;
            }

            if (mix != 1.0) {
                L = (L - a) * mix + a;
                R = (R - b) * mix + b;
            }
            left[i] = L;
            right[i] = R;
        }
        crossover = cross;
        depthLow = low;
    }
    Stereo process(Stereo in) {
        process(&in.left, &in.right, 1);
        return in;
    }

private:
    // Both Schroeder allpasses on the same input, A in lane 0 and B in lane 1.
    Pair decorrelate(double x) {
        const Pair out = Pair{decorrelatorA.line.oldest(), decorrelatorB.line.oldest()} - 0.6 * x;
        const Pair fed = snapDenormal(x + kPairConstants.sixTenths * out);
        decorrelatorA.line.put(fed[0]);
        decorrelatorB.line.put(fed[1]);
        return out;
    }

    // A glide on its target stays there, so once all three are on theirs only a
    // new target moves them.
    void glide() {
        if (!gliding) return;
        glideMode();
        refreshHeard();
        glideHaas(haasDelayLeft, haasTargetLeft);
        glideHaas(haasDelayRight, haasTargetRight);
        gliding = offTarget();
    }
    void refreshHeard() {
        haasHeard = modeLevel > 0.0;
        passesInput = mix == 0.0 || (modeLevel == 0.0 && neutral);
    }
    bool offTarget() const {
        return modeLevel != modeTarget || haasDelayLeft != haasTargetLeft || haasDelayRight != haasTargetRight;
    }

    void glideMode() {
        // A glide on its target stays there: target - level is 0.
        if (modeLevel != modeTarget) {
            modeLevel += (modeTarget - modeLevel) * smoothing;
            if (std::fabs(modeTarget - modeLevel) < 1e-12) modeLevel = modeTarget;
        }
    }

    void glideHaas(double& delay, double target) const {
        if (delay != target) {
            delay += (target - delay) * smoothing;
            if (std::fabs(target - delay) < 1e-9) delay = target;
        }
    }

    // The delayed upper band, read before this sample's is written. Below one
    // sample the delay is a linear blend. `whole`: the delay as a whole tap, or 0.
    static double haasUpperBand(const DelayLine& line, double delay, double high, std::size_t whole) {
        if (whole != 0) return line.tap(whole);
        return delay <= 1.0 ? high + (line.read(1.0) - high) * delay : line.read(delay);
    }
};

} // namespace zorvane
