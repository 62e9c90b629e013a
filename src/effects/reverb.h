#pragma once

#include "effects/building_blocks.h"
#include "effects/dsp_math.h"
#include "effects/pair.h"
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

// Damped feedback comb: the stored value is a one-pole low-pass of what comes
// out. The stage keeps the damping states of each left/right comb pair in the
// lanes of one Pair (ReverbStage::combStores).
struct ReverbComb {
    DelayLine line;          // read with the DelayLine rule (fractional, limited to [1, N - 2])
    double baseLength = 0.0; // samples at the current rate, set at allocation
    double length = 0.0;     // baseLength x model scale
    double feedback = 0.0;
    std::size_t wholeLength = 0; // line.wholeDelay(length)
    // While the stage has a run (ReverbStage::run): where the whole length is
    // tapped, less the write index (modulo 2^64). Neither wraps within a run, so
    // it stays the same.
    std::size_t tapFromWrite = 0;
};

// Diffuser whose delay is exactly its line's length.
struct ReverbAllpass {
    DelayLine line; // only its whole length is ever read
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
    // The two channels in the lanes of Pairs (left, right).
    std::array<Pair, 4> combStores{};   // damping low-pass state of comb k
    std::array<Pair, 4> combFeedback{}; // comb k's feedback
    OnePoleHighPassPair lowCut;
    Pair highCutState{};
    double sampleRate = 48000.0;
    double preDelaySamples = 0.0;
    double damping = 0.0;          // 0..0.85
    double diffusion = 0.0;        // 0..1
    double width = 1.0;            // 0..2
    double earlyReflections = 0.0; // 0..1, share of the reflections in the wet signal
    double lowCutHz = 0.0;         // 0 = off
    double highCutHz = 0.0;        // 0 = off
    double highCutCoef = 1.0;
    // damping, 1 - damping and highCutCoef in both lanes, operands as they stand.
    Pair dampBoth{};
    Pair undampedBoth{1.0, 1.0};
    Pair highCutCoefBoth{1.0, 1.0};
    double modDepthSamples = 0.0;
    double modPhase = 0.0; // [0, 1)
    double modIncrement = 0.0;
    std::int32_t model = 0; // ReverbModel
    // Derived at the control update: the diffuser blends and the reflection taps.
    double frontBlend = 0.0;                // first two diffusers: min(2 x diffusion, 1)
    double backBlend = 0.0;                 // last two; ROOM brings them in only above 50 % diffusion
    bool wholeCombs = false;                // every comb has a wholeLength: unmodulated, each reads one sample
    bool combsInside = false;               // every comb's read, modulated or not, stays inside [1, N - 2]
    std::array<double, 5> reflectionTaps{}; // pre-delay + 7, 19, 31, 9 and 16 ms, in samples
    // The same delays as DelayLine::wholeDelay gives them (0 unless whole): such a
    // read takes one stored sample.
    std::size_t wholePreDelay = 0;
    std::array<std::size_t, 5> wholeReflectionTaps{};
    bool wholeReflections = false; // all five reflection taps are whole
    // While the stage has a run: where those whole delays are tapped, less the
    // write index (modulo 2^64), as for the combs. Both pre-delay lines have one
    // length and take every sample, so one index serves both.
    std::size_t preDelayFromWrite = 0;
    std::array<std::size_t, 5> reflectionsFromWrite{};
    InputMemo<1> lowCutMemo;
    InputMemo<1> highCutMemo;
    InputMemo<3> combMemo; // size, decay, model
    // Samples that every comb, allpass and pre-delay line can take without its
    // write index reaching the buffer's end, nor (for whole comb lengths) its tap:
    // within such a run the lines step without a wrap check. Worked out at the
    // sample that ends a run; whoever moves a write index or a whole length
    // from outside the step ends it (endRun).
    std::size_t run = 0;

    // Sizes every line for `rate`; false when the memory is refused.
    bool prepare(double rate);
    void release();
    void reset();
    void updateCoefficients(const ParamValues& plain);
    void endRun() { run = 0; }
    // The combs read one stored sample each: whole lengths, no modulation.
    bool wholeTaps() const { return !(modDepthSamples > 0.0) && wholeCombs; }

    // Length of one scaled table entry at `rate`; ch 1 is the right channel.
    static std::size_t scaledLength(double length44k, int ch, double rate);
    static std::size_t combBufferLength(double baseLength, double rate);
    static std::size_t preDelayLength(double rate);

    // Silence: the comb damping states and the wet filters at rest on zero (the
    // lines are watched by the chain). A silent sample moves on only the modulation.
    bool silent() const {
        for (const Pair& s : combStores)
            if (s[0] != 0.0 || s[1] != 0.0) return false;
        return lowCut.silent() && highCutState[0] == 0.0 && highCutState[1] == 0.0;
    }
    void skipSilentSample() { advanceModulation(); }

    [[gnu::always_inline]] Stereo process(Stereo in) {
        if (run != 0) {
            --run;
            return step<true>(in);
        }
        const Stereo out = step<false>(in);
        startRun();
        return out;
    }

private:
    // One sample; kInRun: every line is inside the current run.
    template <bool kInRun> [[gnu::always_inline]] Stereo step(Stereo in) {
        // Coefficients in locals: every buffer write may alias a double member. Both
        // channels run in the lanes of Pairs (left, right).
        const double preDelay = preDelaySamples;
        const double early = earlyReflections;
        Pair x{in.left, in.right};
        const std::size_t wholePre = wholePreDelay;
        // A whole pre-delay or reflection delay: the sample at its tap.
        const auto at = [&](const DelayLine& line, std::size_t delay, std::size_t fromWrite) {
            if constexpr (kInRun) {
                (void)delay;
                return line.buffer[preDelayLeft.w + fromWrite];
            } else {
                (void)fromWrite;
                return line.tap(delay);
            }
        };
        const Pair p = !(preDelay >= 1.0) ? x
                       : wholePre != 0    ? Pair{at(preDelayLeft, wholePre, preDelayFromWrite),
                                              at(preDelayRight, wholePre, preDelayFromWrite)}
                                          : readPair(preDelayLeft, preDelayRight, preDelay);
        Pair er{};
        if (early > 0.0) {
            if (wholeReflections) {
                const auto& t = wholeReflectionTaps;
                const auto& o = reflectionsFromWrite;
                er = Pair{0.46 * at(preDelayLeft, t[0], o[0]) + 0.31 * at(preDelayLeft, t[1], o[1]) +
                              0.23 * at(preDelayRight, t[2], o[2]),
                          0.46 * at(preDelayRight, t[3], o[3]) + 0.31 * at(preDelayRight, t[4], o[4]) +
                              0.23 * at(preDelayLeft, t[2], o[2])};
            } else {
                const auto& t = reflectionTaps;
                er = Pair{
                    0.46 * preDelayLeft.read(t[0]) + 0.31 * preDelayLeft.read(t[1]) + 0.23 * preDelayRight.read(t[2]),
                    0.46 * preDelayRight.read(t[3]) + 0.31 * preDelayRight.read(t[4]) + 0.23 * preDelayLeft.read(t[2])};
            }
        }
        put<kInRun>(preDelayLeft, snapDenormal(in.left));
        put<kInRun>(preDelayRight, snapDenormal(in.right));

        advanceModulation();
        const bool modulated = modDepthSamples > 0.0;
        const double m = modulated ? sinTurns(modPhase) * modDepthSamples : 0.0;

        const double u = (p[0] + p[1]) * 0.11;
        Pair v = wholeTaps() ? combPass<kInRun, CombRead::Tap>(m, u) : combPassByPosition<kInRun>(m, u);
        const double front = frontBlend;
        const double back = backBlend;
#pragma GCC unroll 4
        for (std::size_t j = 0; j < 4; ++j) {
            // Always stepped, so the diffusers are filled when the diffusion is raised.
            DelayLine& left = allpasses[0][j].line;
            DelayLine& right = allpasses[1][j].line;
            const Pair b{left.oldest(), right.oldest()};
            const Pair fed = snapDenormal(b * kPairConstants.half + v);
            put<kInRun>(left, fed[0]);
            put<kInRun>(right, fed[1]);
            const Pair y = b - v;
            const double w = j < 2 ? front : back;
            if (w == 1.0)
                v = y;
            else if (w > 0.0)
                v = v + (y - v) * w;
        }
        v *= kPairConstants.reverbLevel;
        if (early > 0.0) v = v * (1.0 - early) + early * er;

        const Pair h = lowCut.step(v);
        if (lowCutHz >= 0.5) v = h;
        highCutState = snapDenormal(highCutState + (v - highCutState) * highCutCoefBoth);
        if (highCutHz >= 0.5) v = highCutState;

        double L = v[0];
        double R = v[1];
        if (width != 1.0) {
            const double mid = (L + R) * 0.5;
            const double side = (L - R) * 0.5 * width;
            L = mid + side;
            R = mid - side;
        }
        return {L, R};
    }

    enum class CombRead { Tap, Inside, Limited };
    // The four damped combs of both channels on the comb input u, with the
    // modulation m; returns their sum. Tap: whole lengths, each read one stored
    // sample (the interpolation would add 0 x its neighbour, which changes
    // nothing); Inside: every read within the line's limits; Limited: the full read.
    template <bool kInRun, CombRead kRead> [[gnu::always_inline]] Pair combPass(double m, double u) {
        const Pair damp = dampBoth;
        const Pair undamped = undampedBoth;
        Pair v{};
#pragma GCC unroll 4
        for (std::size_t k = 0; k < 4; ++k) {
            ReverbComb& left = combs[0][k];
            ReverbComb& right = combs[1][k];
            // The right comb's modulation is the left's with the sign turned.
            const double mk = kReverbCombModulation[k] * m;
            Pair r;
            if constexpr (kRead == CombRead::Inside)
                r = Pair{left.line.readInside(left.length + mk * 1.0), right.line.readInside(right.length + mk * -1.0)};
            else if constexpr (kRead == CombRead::Limited)
                r = Pair{left.line.read(left.length + mk * 1.0), right.line.read(right.length + mk * -1.0)};
            else if constexpr (kInRun)
                r = Pair{left.line.buffer[left.line.w + left.tapFromWrite],
                         right.line.buffer[right.line.w + right.tapFromWrite]};
            else
                r = Pair{left.line.tap(left.wholeLength), right.line.tap(right.wholeLength)};
            combStores[k] = snapDenormal(damp * combStores[k] + undamped * r);
            const Pair fed = snapDenormal(combStores[k] * combFeedback[k] + u);
            put<kInRun>(left.line, fed[0]);
            put<kInRun>(right.line, fed[1]);
            v += r;
        }
        return v;
    }

    // The comb pass that reads by position. Out of line: inlined beside the
    // whole taps, it crowds the registers of the whole chain's step.
    template <bool kInRun> [[gnu::noinline]] Pair combPassByPosition(double m, double u) {
        return combsInside ? combPass<kInRun, CombRead::Inside>(m, u) : combPass<kInRun, CombRead::Limited>(m, u);
    }

    template <bool kInRun> [[gnu::always_inline]] static void put(DelayLine& line, double snapped) {
        if (kInRun)
            line.putBeforeEnd(snapped);
        else
            line.put(snapped);
    }
    // Works out the run from here (and where each whole comb length is tapped).
    void startRun();

    [[gnu::always_inline]] void advanceModulation() {
        modPhase += modIncrement;
        if (modPhase >= 1.0) modPhase -= 1.0;
    }
    // Comb lengths and feedback gains for a size (0..1) and decay (s) under the current model.
    void updateCombs(double size, double decay);
};

} // namespace zorvane
