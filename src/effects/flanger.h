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

// Short modulated delay per channel, 1 ms minimum plus a sine sweep of depthMs.
// The feedback path is high-passed at 20 Hz and saturated; the output taps the
// raw delayed signal. The right channel's LFO is a quarter cycle ahead.
struct FlangerStage {
    double sampleRate = 48000.0;
    double lfoPhase = 0.0;          // [0, 1)
    double lfoIncrement = 0.0;      // Hz / sr
    double depthMs = 0.0;           // 0.1..8 ms sweep above the 1 ms minimum
    double feedback = 0.0;          // -0.9..0.9
    double mix = 0.0;               // 0..1
    double wetNorm = 1.0;           // 1 + |feedback| / 2: the wet sum is divided by it
    std::array<DelayLine, 2> lines; // left, right
    OnePoleHighPassPair dcBlock;    // 20 Hz, feedback paths only; left and right lanes
    // depthMs and sampleRate in both lanes: operands of the pair arithmetic as they stand.
    Pair sweep{};
    Pair rate{};
    Pair lineSize{}; // the lines' length N and N - 2, set when they are allocated
    Pair lineTop{};
    Pair feedbackBoth{};
    Pair wetNormBoth{1.0, 1.0};
    Pair mixBoth{};
    bool wet = false; // mix > 0: the blend is made (a flag, so the step tests no double)

    // Allocates both lines: floor(sr x 12 ms) + 4 samples (the sweep reaches 9 ms).
    // False when the memory is refused.
    bool prepare(double rate);
    void release();
    void reset();
    void updateCoefficients(const ParamValues& plain);

    // Silence: the feedback paths' DC blockers at rest on zero (the lines are
    // watched by the chain). A silent sample moves on only the LFO.
    bool silent() const { return dcBlock.silent(); }
    void skipSilentSample() { advanceLfo(); }
    // At rest (its amount at 0, nothing heard): lines and filter cleared, the LFO
    // moved on in closed form.
    void clearForRest() {
        for (DelayLine& line : lines)
            line.clear();
        dcBlock.reset();
    }
    void restFor(std::size_t samples) { lfoPhase = phaseAfter(lfoPhase, lfoIncrement, samples); }
    std::size_t longestLine() const { return lines[0].size(); }

    // A slice in place.
    // A slice in place.
    void process(double* left, double* right, std::size_t n) {
        processAfter(left, right, n, [](Pair x) { return x; });
    }
    // A slice in place whose frames pass through `before` (a stage ahead of this
    // one) first: run in one loop, the two stages' recursions overlap.
    template <class Before> void processAfter(double* left, double* right, std::size_t n, Before&& before) {
        // The LFO and the filter's states in locals, which nothing written to the
        // slice can alias.
        double phase = lfoPhase;
        Pair xPrev = dcBlock.xPrev;
        Pair y = dcBlock.y;
        const PairConstants& k = kPairConstants;
        for (std::size_t i = 0; i < n; ++i) {
            const Pair x = before(Pair{left[i], right[i]});
            phase += lfoIncrement;
            if (phase >= 1.0) phase -= 1.0;
            // Both channels in the lanes of a Pair; the right LFO is a quarter cycle ahead.
            const Pair lfo = sinTurns(Pair{0.0, 0.25} + phase);
            const Pair d = ((lfo * k.half + k.half) * sweep + k.one) * k.milli * rate;
            // Both lines have one length and are written together: their write indices agree.
            const Pair r = readPair(lines[0], lines[1], d, lineSize, lineTop);
            y = snapDenormal(dcBlock.aBoth * y + (r - xPrev));
            xPrev = r;
            const Pair fed = snapDenormal(tanhFast(y, k) * feedbackBoth + x);
            lines[0].put(fed[0]);
            lines[1].put(fed[1]);
            const Pair out = wet ? ((x + r) * k.half / wetNormBoth - x) * mixBoth + x : x;
            left[i] = out[0];
            right[i] = out[1];
        }
        lfoPhase = phase;
        dcBlock.xPrev = xPrev;
        dcBlock.y = y;
    }
    Stereo process(Stereo in) {
        process(&in.left, &in.right, 1);
        return in;
    }

private:
    void advanceLfo() {
        lfoPhase += lfoIncrement;
        if (lfoPhase >= 1.0) lfoPhase -= 1.0;
    }
};

} // namespace zorvane
