#pragma once

#include "effects/building_blocks.h"
#include "effects/dsp_math.h"
#include "effects/pair.h"
#include "effects/rest_clock.h"
#include "params/param_id.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace zorvane {

// Beats (quarter notes) of each "Delay sync" entry; entry 0 ("FREE") is never read.
inline constexpr std::array<double, 8> kDelaySyncBeats{0.0, 1.0, 0.5, 0.75, 0.25, 0.375, 1.5, 1.0 / 3.0};

// Longest delay any setting can ask for, in seconds; the lines hold 0.2 s more for the modulation.
inline constexpr double kDelayMaxSeconds = 8.0;

// Two lines with a shared, smoothed time: the mono input becomes stereo here.
// Feedback goes through tanh (so the loop cannot run away), cross-feeds for
// ping-pong and is always low-passed; the echoes are widened and ducked by the dry level.
struct DelayStage {
    DelayLine lineLeft;
    DelayLine lineRight;
    double timeSamples = 0.0;     // smoothed delay, samples
    Pair tone{};                  // echo-path low-pass states, left and right lanes
    OnePoleHighPassPair lowCut;   // echo-path low-cuts, left and right lanes
    double modPhase = 0.0;        // [0, 1)
    double modDepthSamples = 0.0; // opposite excursion of the two read positions
    double modIncrement = 0.0;    // Hz / sr
    double saturationDrive = 1.0; // 10^(dB / 20) in front of the feedback tanh
    double width = 1.0;           // echo side gain, 0..2
    double pingPong = 0.0;        // cross-feed, 0..1
    // Shares of the cross-feed as the lanes take them: what each line hears of the
    // right channel's echo, {pingPong, 1 - pingPong}, and of the left's, the reverse.
    Pair fromRight{0.0, 1.0};
    Pair fromLeft{1.0, 0.0};
    Pair feedbackBoth{};       // feedback in both lanes
    double highCutCoef = 1.0;  // echo-path low-pass coefficient when the filters are on
    double duckEnvelope = 0.0; // follower of |dry|
    double duckAttack = 0.0;   // 3 ms
    double duckRelease = 0.0;  // "Delay duck release"
    double ducking = 0.0;      // 0..1
    bool filtersOn = false;
    double targetSamples = 1.0; // [1, 8 x sr]
    bool timeSettled = false;   // timeSamples is the glide's fixed point for this target
    // The time and its target lie in the read limits [1, N - 2], and so does every
    // step of the glide between them: unmodulated, the limits change nothing.
    bool timeInside = false;
    double timeSmoothing = 0.0; // 45 ms glide of the read position
    double feedback = 0.0;      // 0..0.9
    double mix = 0.0;           // 0..1
    double dryShare = 1.0;      // 1 - mix
    Pair toneCoef{kPlainToneCoef,
                  kPlainToneCoef}; // the echo path's low-pass coefficient in both lanes, filters on or off
    double sampleRate = 48000.0;
    InputMemo<1> saturationMemo;
    InputMemo<1> lowCutMemo;
    InputMemo<1> highCutMemo;
    InputMemo<1> duckReleaseMemo;

    // Without the filters the feedback path still darkens by this fixed low-pass step.
    static constexpr double kPlainToneCoef = 0.28;

    // Every buffer is sized here, for the longest delay plus the modulation;
    // false when the memory is refused.
    bool prepare(double rate);
    void release();
    void reset();
    // `tempo` in beats per minute; it is limited to 30..300.
    void updateCoefficients(const ParamValues& plain, double tempo);
    // Delay time in seconds for these settings, before the 1-sample / 8-second limits.
    static double delaySeconds(const ParamValues& plain, double tempo);
    static std::size_t lineLength(double rate);

    // Silence: the echo path's filters and the ducking follower at rest on zero
    // (the lines are watched by the chain). A silent sample moves on only the
    // delay time's glide and the modulation.
    bool silent() const { return tone[0] == 0.0 && tone[1] == 0.0 && lowCut.silent() && duckEnvelope == 0.0; }
    void skipSilentSample() { advanceClocks(); }
    // At rest (its amount at 0, nothing heard): lines and filters cleared, the
    // time on its target, the modulation moved on in closed form.
    void clearForRest();
    void restFor(std::size_t samples) {
        timeSamples = targetSamples;
        timeSettled = true;
        modPhase = phaseAfter(modPhase, modIncrement, samples);
    }
    std::size_t longestLine() const { return lineLeft.size(); }

    // A mono slice in, its stereo result out.
    void process(const double* in, double* left, double* right, std::size_t n) {
        // The states that run from sample to sample in locals, which nothing
        // written to the slice can alias.
        double time = timeSamples;
        bool settled = timeSettled;
        double phase = modPhase;
        Pair toneState = tone;
        Pair cutPrev = lowCut.xPrev;
        Pair cutOut = lowCut.y;
        double duck = duckEnvelope;
        for (std::size_t i = 0; i < n; ++i) {
            const double a = in[i];
            // Once a step leaves the time where it was, it stays there until the target moves.
            if (!settled) {
                const double next = time + (targetSamples - time) * timeSmoothing;
                settled = next == time;
                time = next;
            }
            phase += modIncrement;
            if (phase >= 1.0) phase -= 1.0;
            const double m = modDepthSamples > 0.0 ? sinTurns(phase) * modDepthSamples : 0.0;

            // Both channels in the lanes of a Pair. Without modulation both lines are
            // read at the same position, worked out once; with it, at t + m and t - m,
            // which is t + (-m) exactly.
            const Pair raw = m != 0.0     ? readPair(lineLeft, lineRight, splat(time) + Pair{m, -m})
                             : timeInside ? readPairInsideAt(lineLeft, lineRight, lineLeft.w, time)
                                          : readPair(lineLeft, lineRight, time + m);
            // The low-cuts run even when unused, so switching the filters on does not click.
            cutOut = snapDenormal(lowCut.aBoth * cutOut + (raw - cutPrev));
            cutPrev = raw;
            const Pair hp = cutOut;

            toneState = snapDenormal(toneState + ((filtersOn ? hp : raw) - toneState) * toneCoef);
            const double sL = toneState[0];
            const double sR = toneState[1];

            // Cross-feed: the left line hears sR x pingPong + sL x (1 - pingPong), the
            // right sR x (1 - pingPong) + sL x pingPong. The right line gets less dry
            // signal as ping-pong rises: at 100 % the first echo is on the left only
            // and the repeats alternate.
            const Pair fb = splat(sR) * fromRight + splat(sL) * fromLeft;
            // At 0 dB the drive is exactly 1, by which multiplying and dividing change nothing.
            const double drive = saturationDrive;
            const Pair sat = drive == 1.0 ? tanhFast(fb, kPairConstants) : tanhFast(fb * drive, kPairConstants) / drive;
            const Pair fed = snapDenormal(sat * feedbackBoth + Pair{a, fromRight[1] * a});
            lineLeft.put(fed[0]);
            lineRight.put(fed[1]);

            double wL = filtersOn ? sL : raw[0];
            double wR = filtersOn ? sR : raw[1];
            if (width != 1.0) {
                const double mid = (wL + wR) * 0.5;
                const double side = (wL - wR) * 0.5 * width;
                wL = mid + side;
                wR = mid - side;
            }

            const double e = std::fabs(a);
            const double k = e > duck ? duckAttack : duckRelease;
            // Snapping cannot change g (1 + 1e-23 is 1) but keeps a long silence off subnormals.
            duck = snapDenormal(e + (duck - e) * k);
            // Without ducking the gain is 1 / (0 + 1), exactly 1.
            if (ducking != 0.0) {
                const double g = 1.0 / (duck * ducking * 12.0 + 1.0);
                left[i] = mix * wL * g + dryShare * a;
                right[i] = mix * wR * g + dryShare * a;
            } else {
                left[i] = mix * wL + dryShare * a;
                right[i] = mix * wR + dryShare * a;
            }
        }
        timeSamples = time;
        timeSettled = settled;
        modPhase = phase;
        tone = toneState;
        lowCut.xPrev = cutPrev;
        lowCut.y = cutOut;
        duckEnvelope = duck;
    }
    Stereo process(double a) {
        Stereo out;
        process(&a, &out.left, &out.right, 1);
        return out;
    }

private:
    void advanceClocks() {
        // Once a step leaves the time where it was, it stays there until the target moves.
        if (!timeSettled) {
            const double next = timeSamples + (targetSamples - timeSamples) * timeSmoothing;
            timeSettled = next == timeSamples;
            timeSamples = next;
        }
        modPhase += modIncrement;
        if (modPhase >= 1.0) modPhase -= 1.0;
    }
};

} // namespace zorvane
