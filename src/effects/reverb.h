#pragma once

#include "effects/building_blocks.h"
#include "effects/dsp_math.h"
#include "params/param_id.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace zorvane {

// Line lengths in samples at 44100 Hz; the right channel adds kReverbStereoSpread to each.
inline constexpr std::array<double, 4> kReverbCombLengths{1116.0, 1277.0, 1422.0, 1557.0};
inline constexpr std::array<double, 4> kReverbAllpassLengths{556.0, 341.0, 225.0, 117.0}; // processing order
inline constexpr double kReverbStereoSpread = 23.0;
inline constexpr double kReverbTableRate = 44100.0;
// Per-comb share of the length modulation; alternating signs keep the combs from moving together.
inline constexpr std::array<double, 4> kReverbCombModulation{1.0, -0.73, 0.47, -0.91};

enum class ReverbModel : std::int32_t { Room = 0, Hall = 1, Plate = 2 };

// Damped feedback comb: the stored value is a one-pole low-pass of what comes out.
struct ReverbComb {
    DelayLine line;          // read with the DelayLine rule (fractional, limited to [1, N - 2])
    double store = 0.0;      // damping low-pass state
    double baseLength = 0.0; // samples at the current rate, set at allocation
    double length = 0.0;     // baseLength x model scale
    double feedback = 0.0;
    std::size_t wholeLength = 0; // `length` when it is a whole number of samples the read rule leaves alone, else 0

    // Feeds the read `r` back through the damping low-pass, with `undamped` = 1 - damping.
    [[gnu::always_inline]] void feed(double r, double damping, double undamped, double u) {
        store = snapDenormal(damping * store + undamped * r);
        line.write(store * feedback + u);
    }
};

// Diffuser whose delay is exactly its line's length.
struct ReverbAllpass {
    DelayLine line; // only its whole length is ever read

    [[gnu::always_inline]] double process(double v) {
        const double b = line.oldest();
        line.write(b * 0.5 + v);
        return b - v;
    }
};

// Four parallel damped combs and four series allpasses per channel, fed by one
// mono sum of the pre-delayed input; three-tap early reflections, slow comb
// modulation, optional low/high cut and a width control on the wet signal.
// Returns the wet signal only.
struct ReverbStage {
    std::array<std::array<ReverbComb, 4>, 2> combs;        // [left, right][comb]
    std::array<std::array<ReverbAllpass, 4>, 2> allpasses; // [left, right][processing order]
    DelayLine preDelayLeft;                                // also carries the early-reflection taps
    DelayLine preDelayRight;
    std::array<OnePoleHighPass, 2> lowCut;
    std::array<double, 2> highCutState{};
    double sampleRate = 48000.0;
    double preDelaySamples = 0.0;
    double damping = 0.0;          // 0..0.85
    double diffusion = 0.0;        // 0..1
    double width = 1.0;            // 0..2
    double earlyReflections = 0.0; // 0..1, share of the reflections in the wet signal
    double lowCutHz = 0.0;         // 0 = off
    double highCutHz = 0.0;        // 0 = off
    double highCutCoef = 1.0;
    double modDepthSamples = 0.0;
    double modPhase = 0.0; // [0, 1)
    double modIncrement = 0.0;
    std::int32_t model = 0; // ReverbModel
    // Derived at the control update: the diffuser blends and the reflection taps.
    double frontBlend = 0.0;                // first two diffusers: min(2 x diffusion, 1)
    double backBlend = 0.0;                 // last two; ROOM brings them in only above 50 % diffusion
    bool wholeCombs = false;                // every comb has a wholeLength: unmodulated, each reads one sample
    std::array<double, 5> reflectionTaps{}; // pre-delay + 7, 19, 31, 9 and 16 ms, in samples
    InputMemo<1> lowCutMemo;
    InputMemo<1> highCutMemo;
    InputMemo<3> combMemo; // size, decay, model

    // Sizes every line for `rate`; false when the memory is refused.
    bool prepare(double rate);
    void release();
    void reset();
    void updateCoefficients(const ParamValues& plain);

    // Length of one scaled table entry at `rate`; ch 1 is the right channel.
    static std::size_t scaledLength(double length44k, int ch, double rate);
    static std::size_t combBufferLength(double baseLength, double rate);
    static std::size_t preDelayLength(double rate);

    [[gnu::always_inline]] Stereo process(Stereo in) {
        // Coefficients in locals: every buffer write may alias a double member.
        const double preDelay = preDelaySamples;
        const double early = earlyReflections;
        double pL = in.left;
        double pR = in.right;
        if (preDelay >= 1.0) {
            pL = preDelayLeft.read(preDelay);
            pR = preDelayRight.read(preDelay);
        }
        std::array<double, 2> er{0.0, 0.0};
        if (early > 0.0) {
            const auto& t = reflectionTaps;
            er[0] = 0.46 * preDelayLeft.read(t[0]) + 0.31 * preDelayLeft.read(t[1]) + 0.23 * preDelayRight.read(t[2]);
            er[1] = 0.46 * preDelayRight.read(t[3]) + 0.31 * preDelayRight.read(t[4]) + 0.23 * preDelayLeft.read(t[2]);
        }
        preDelayLeft.write(in.left);
        preDelayRight.write(in.right);

        modPhase += modIncrement;
        if (modPhase >= 1.0) modPhase -= 1.0;
        const bool modulated = modDepthSamples > 0.0;
        const double m = modulated ? std::sin(kTwoPi * modPhase) * modDepthSamples : 0.0;

        const double u = (pL + pR) * 0.11;
        const double damp = damping;
        const double undamped = 1.0 - damp;
        const double front = frontBlend;
        const double back = backBlend;
        const bool lowCutOn = lowCutHz >= 0.5;
        const bool highCutOn = highCutHz >= 0.5;
        const double highCoef = highCutCoef;
        const bool oneTap = !modulated && wholeCombs;

        // Fully unrolled: the comb and diffuser indices become constants.
        std::array<double, 2> out{};
#pragma GCC unroll 2
        for (int ch = 0; ch < 2; ++ch) {
            const double s = ch == 0 ? 1.0 : -1.0;
            double v = 0.0;
            if (oneTap) {
                // A whole delay reads one stored sample: the interpolation would add 0 x its
                // neighbour to it, which changes nothing.
#pragma GCC unroll 4
                for (std::size_t k = 0; k < 4; ++k) {
                    ReverbComb& comb = combs[ch][k];
                    const double r = comb.line.tap(comb.wholeLength);
                    comb.feed(r, damp, undamped, u);
                    v += r;
                }
            } else {
#pragma GCC unroll 4
                for (std::size_t k = 0; k < 4; ++k) {
                    ReverbComb& comb = combs[ch][k];
                    const double r = comb.line.read(comb.length + kReverbCombModulation[k] * m * s);
                    comb.feed(r, damp, undamped, u);
                    v += r;
                }
            }
#pragma GCC unroll 4
            for (std::size_t j = 0; j < 4; ++j) {
                // Always stepped, so the diffusers are filled when the diffusion is raised.
                const double y = allpasses[ch][j].process(v);
                const double w = j < 2 ? front : back;
                if (w == 1.0)
                    v = y;
                else if (w > 0.0)
                    v = v + (y - v) * w;
            }
            v *= 0.55;
            if (early > 0.0) v = v * (1.0 - early) + early * er[ch];

            const double h = lowCut[ch].step(v);
            if (lowCutOn) v = h;
            const double hs = snapDenormal(highCutState[ch] + (v - highCutState[ch]) * highCoef);
            highCutState[ch] = hs;
            if (highCutOn) v = hs;
            out[ch] = v;
        }

        double L = out[0];
        double R = out[1];
        if (width != 1.0) {
            const double mid = (L + R) * 0.5;
            const double side = (L - R) * 0.5 * width;
            L = mid + side;
            R = mid - side;
        }
        return {L, R};
    }

private:
    // Comb lengths and feedback gains for a size (0..1) and decay (s) under the current model.
    void updateCombs(double size, double decay);
};

} // namespace zorvane
