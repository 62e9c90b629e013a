#pragma once

#include "effects/building_blocks.h"
#include "effects/dsp_math.h"
#include "effects/pair.h"
#include "effects/rest_clock.h"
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

// The six early-reflection reads: which pre-delay line, at which of the five
// reflection taps (pre-delay + 7, 19, 31, 9 and 16 ms). The left sum takes the
// first three, the right sum the last three; the 31 ms tap crosses over.
struct ReflectionRead {
    bool right;
    std::size_t tap;
};
inline constexpr std::array<ReflectionRead, 6> kReflectionReads{
    {{false, 0}, {false, 1}, {true, 2}, {true, 3}, {true, 4}, {false, 2}}};

// Damped feedback comb: the stored value is a one-pole low-pass of what comes
// out. The stage keeps the damping states of each left/right comb pair in the
// lanes of one Pair (ReverbStage::combStores).
struct ReverbComb {
    DelayLine line;          // read with the DelayLine rule (fractional, limited to [1, N - 2])
    double baseLength = 0.0; // samples at the current rate, set at allocation
    double length = 0.0;     // baseLength x model scale
    double feedback = 0.0;
    std::size_t wholeLength = 0; // line.wholeDelay(length)
    double lineSize = 0.0;       // line.size() as a double, for the read by position

    // DelayLine::readInsideAt / readAt with the write index `writeAt` and the
    // line's size as doubles already (both whole and below 2^53, so exactly what
    // the line's own reads convert them to).
    double readInsideAt(double writeAt, double d) const {
        const double n = lineSize;
        double p = writeAt - d;
        if (p < 0.0) p += n;
        if (p >= n) p -= n;
        const std::int64_t i = static_cast<std::int64_t>(p);
        const double f = p - static_cast<double>(i);
        // Sample N is a copy of sample 0.
        return f * line.buffer[static_cast<std::size_t>(i + 1)] + (1.0 - f) * line.buffer[static_cast<std::size_t>(i)];
    }
    double readAt(double writeAt, double d) const {
        const double n = lineSize;
        if (d > n - 2.0)
            d = n - 2.0;
        else if (!(d >= 1.0))
            d = 1.0;
        return readInsideAt(writeAt, d);
    }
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
    InputMemo<1> lowCutMemo;
    InputMemo<1> highCutMemo;
    InputMemo<3> combMemo; // size, decay, model
    // Sizes every line for `rate`; false when the memory is refused.
    bool prepare(double rate);
    void release();
    void reset();
    void updateCoefficients(const ParamValues& plain);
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
    // At rest (its amount at 0, nothing heard): every line and state cleared,
    // the modulation moved on in closed form.
    void clearForRest();
    void restFor(std::size_t samples) { modPhase = phaseAfter(modPhase, modIncrement, samples); }
    std::size_t longestLine() const;

    // A slice: the wet signal of the input into `wetLeft` and `wetRight`
    // (which may be the input itself). How the combs read is settled by the
    // control update, so it is chosen once per slice.
    void process(const double* left, const double* right, double* wetLeft, double* wetRight, std::size_t n) {
        if (wholeTaps())
            run<CombRead::Tap>(left, right, wetLeft, wetRight, n);
        else if (combsInside)
            run<CombRead::Inside>(left, right, wetLeft, wetRight, n);
        else
            run<CombRead::Limited>(left, right, wetLeft, wetRight, n);
    }
    void process(double* left, double* right, std::size_t n) { process(left, right, left, right, n); }
    Stereo process(Stereo in) {
        process(&in.left, &in.right, 1);
        return in;
    }

private:
    enum class CombRead { Tap, Inside, Limited };

    // The slice loop, with the comb read of the slice.
    template <CombRead kRead>
    void run(const double* left, const double* right, double* wetLeft, double* wetRight, std::size_t n) {
        // The states that run from sample to sample in locals, which nothing
        // written to the lines or the slice can alias.
        std::array<Pair, 4> stores = combStores;
        Pair cutPrev = lowCut.xPrev;
        Pair cutOut = lowCut.y;
        Pair high = highCutState;
        double phase = modPhase;
        for (std::size_t i = 0; i < n; ++i) {
            // Coefficients in locals: every buffer write may alias a double member. Both
            // channels run in the lanes of Pairs (left, right).
            const double preDelay = preDelaySamples;
            const double early = earlyReflections;
            Pair x{left[i], right[i]};
            // Both pre-delay lines have one length and take every sample, so one
            // write index serves both.
            const DelayLine& preL = preDelayLeft;
            const DelayLine& preR = preDelayRight;
            const Pair p = !(preDelay >= 1.0)   ? x
                           : wholePreDelay != 0 ? Pair{preL.tap(wholePreDelay), preR.tap(wholePreDelay)}
                                                : readPairAt(preL, preR, preL.w, preDelay);
            Pair er{};
            if (early > 0.0) {
                // The six reads in the order of kReflectionReads.
                const auto sums = [](double l0, double l1, double l2, double r0, double r1, double r2) {
                    return Pair{0.46 * l0 + 0.31 * l1 + 0.23 * l2, 0.46 * r0 + 0.31 * r1 + 0.23 * r2};
                };
                if (wholeReflections) {
                    const auto& t = wholeReflectionTaps;
                    er = sums(preL.tap(t[0]), preL.tap(t[1]), preR.tap(t[2]), preR.tap(t[3]), preR.tap(t[4]),
                              preL.tap(t[2]));
                } else {
                    const auto& t = reflectionTaps;
                    er = sums(preL.read(t[0]), preL.read(t[1]), preR.read(t[2]), preR.read(t[3]), preR.read(t[4]),
                              preL.read(t[2]));
                }
            }
            const Pair fed = snapDenormal(x);
            preDelayLeft.put(fed[0]);
            preDelayRight.put(fed[1]);

            phase += modIncrement;
            if (phase >= 1.0) phase -= 1.0;
            const bool modulated = modDepthSamples > 0.0;
            const double m = modulated ? sinTurns(phase) * modDepthSamples : 0.0;

            const double u = (p[0] + p[1]) * 0.11;
            Pair v = combPass<kRead>(m, u, stores);
            const double front = frontBlend;
            const double back = backBlend;
            for (std::size_t j = 0; j < 4; ++j) {
                // Always stepped, so the diffusers are filled when the diffusion is raised.
                // The oldest sample is where the next one goes.
                DelayLine& apLeft = allpasses[0][j].line;
                DelayLine& apRight = allpasses[1][j].line;
                const Pair b{apLeft.oldest(), apRight.oldest()};
                const Pair fed = snapDenormal(b * kPairConstants.half + v);
                apLeft.put(fed[0]);
                apRight.put(fed[1]);
                const Pair y = b - v;
                const double w = j < 2 ? front : back;
                if (w == 1.0)
                    v = y;
                else if (w > 0.0)
                    v = v + (y - v) * w;
            }
            v *= kPairConstants.reverbLevel;
            if (early > 0.0) v = v * (1.0 - early) + early * er;

            cutOut = snapDenormal(lowCut.aBoth * cutOut + (v - cutPrev));
            cutPrev = v;
            if (lowCutHz >= 0.5) v = cutOut;
            high = snapDenormal(high + (v - high) * highCutCoefBoth);
            if (highCutHz >= 0.5) v = high;

            double L = v[0];
            double R = v[1];
            if (width != 1.0) {
                const double mid = (L + R) * 0.5;
                const double side = (L - R) * 0.5 * width;
                L = mid + side;
                R = mid - side;
            }
            wetLeft[i] = L;
            wetRight[i] = R;
        }
        combStores = stores;
        lowCut.xPrev = cutPrev;
        lowCut.y = cutOut;
        highCutState = high;
        modPhase = phase;
    }

    // The four damped combs of both channels on the comb input u, with the
    // modulation m; returns their sum. Tap: whole lengths, each read one stored
    // sample (the interpolation would add 0 x its neighbour, which changes
    // nothing); Inside: every read within the line's limits; Limited: the full read.
    template <CombRead kRead> Pair combPass(double m, double u, std::array<Pair, 4>& stores) {
        const Pair damp = dampBoth;
        const Pair undamped = undampedBoth;
        Pair v{};
        for (std::size_t c = 0; c < 4; ++c) {
            ReverbComb& left = combs[0][c];
            ReverbComb& right = combs[1][c];
            // The right comb's modulation is the left's with the sign turned.
            const double mk = kReverbCombModulation[c] * m;
            // Whole numbers below 2^53: exact.
            const double leftW = static_cast<double>(static_cast<std::int64_t>(left.line.w));
            const double rightW = static_cast<double>(static_cast<std::int64_t>(right.line.w));
            Pair r;
            if constexpr (kRead == CombRead::Inside)
                r = Pair{left.readInsideAt(leftW, left.length + mk * 1.0),
                         right.readInsideAt(rightW, right.length + mk * -1.0)};
            else if constexpr (kRead == CombRead::Limited)
                r = Pair{left.readAt(leftW, left.length + mk * 1.0), right.readAt(rightW, right.length + mk * -1.0)};
            else
                r = Pair{left.line.tap(left.wholeLength), right.line.tap(right.wholeLength)};
            stores[c] = snapDenormal(damp * stores[c] + undamped * r);
            const Pair fed = snapDenormal(stores[c] * combFeedback[c] + u);
            left.line.put(fed[0]);
            right.line.put(fed[1]);
            v += r;
        }
        return v;
    }

    void advanceModulation() {
        modPhase += modIncrement;
        if (modPhase >= 1.0) modPhase -= 1.0;
    }
    // Comb lengths and feedback gains for a size (0..1) and decay (s) under the current model.
    void updateCombs(double size, double decay);
};

} // namespace zorvane
