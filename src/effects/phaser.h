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

// Six first-order allpass stages per channel with a saturated feedback path.
// The stage sweeps its own allpass corners every 16 samples; the LFO phase moves
// every sample. The right channel leads the left by a quarter cycle x depth.
struct PhaserStage {
    static constexpr int kStages = 6;
    static constexpr int kRefreshInterval = 16;
    // Stage corners relative to the sweep centre.
    static constexpr std::array<double, kStages> kStageFactors{0.65, 0.85, 1.0, 1.2, 1.55, 1.9};

    double sampleRate = 48000.0;
    double lfoPhase = 0.0;           // [0, 1)
    double lfoIncrement = 0.0;       // Hz / sr
    double depth = 0.0;              // 0..1
    double feedback = 0.0;           // 0..0.85
    double mix = 0.0;                // 0..1
    double wetNorm = 1.0;            // 1 + feedback / 2: the wet sum is divided by it
    std::int32_t refreshCounter = 0; // samples processed; corners refresh at multiples of 16
    // Both channels in the two lanes of a Pair (left, right), stage by stage.
    std::array<Pair, kStages> stageStates{}; // allpass states
    std::array<Pair, kStages> stageCoefs{};  // allpass coefficients (1 - t) / (1 + t)
    Pair feedbackSample{};                   // last stage output
    Pair feedbackBoth{};                     // feedback in both lanes
    Pair wetNormBoth{1.0, 1.0};              // wetNorm and mix in both lanes
    Pair mixBoth{};
    bool wet = false; // mix > 0: the blend is made (a flag, so the step tests no double)
    // A refresh that fell in silence: the phase and depth it would have used.
    double pendingRefreshPhase = 0.0;
    double pendingRefreshDepth = 0.0;
    bool refreshPending = false;

    void prepare(double rate);
    void reset();
    void updateCoefficients(const ParamValues& plain);
    // Recomputes the twelve allpass coefficients from the current phase (tan, exp2).
    void refreshStageCoefs();

    // Silence: the allpass chain and its feedback at rest on zero. A silent
    // sample moves on only the LFO and the refresh count; a refresh it comes to
    // is noted (phase and depth) and made when sound returns (catchUp), as the
    // corners matter only to the samples after the latest one.
    bool silent() const {
        for (const Pair& s : stageStates)
            if (s[0] != 0.0 || s[1] != 0.0) return false;
        return feedbackSample[0] == 0.0 && feedbackSample[1] == 0.0;
    }
    void skipSilentSample() {
        if (advanceClock()) {
            pendingRefreshPhase = lfoPhase;
            pendingRefreshDepth = depth;
            refreshPending = true;
        }
    }
    // At rest (its amount at 0, nothing heard): the states are cleared, the LFO
    // and the refresh count move on in closed form, and the corners are made
    // afresh when the stage wakes.
    void clearForRest() {
        stageStates.fill(Pair{});
        feedbackSample = Pair{};
        refreshPending = false;
    }
    void restFor(std::size_t samples) {
        lfoPhase = phaseAfter(lfoPhase, lfoIncrement, samples);
        refreshCounter =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(refreshCounter) + static_cast<std::uint32_t>(samples));
    }
    void wakeFromRest() { refreshStageCoefs(); }
    void catchUp() {
        if (!refreshPending) return;
        const double phase = lfoPhase, currentDepth = depth;
        lfoPhase = pendingRefreshPhase;
        depth = pendingRefreshDepth;
        refreshStageCoefs();
        lfoPhase = phase;
        depth = currentDepth;
        refreshPending = false;
    }

    // A slice in place.
    // The recursion's states, which a slice loop holds in locals that nothing
    // written to the slice can alias.
    struct Running {
        std::array<Pair, kStages> states;
        Pair fed;
    };
    Running running() const { return {stageStates, feedbackSample}; }
    void keep(const Running& r) {
        stageStates = r.states;
        feedbackSample = r.fed;
    }
    // One frame of a slice loop: the input blended with the wet signal, or the
    // input itself when dry.
    Pair step(Pair x, Running& r) {
        if (advanceClock()) refreshStageCoefs();
        Pair v = tanhFast(r.fed, kPairConstants) * feedbackBoth + x;
        for (int k = 0; k < kStages; ++k) {
            // Transposed first-order allpass.
            const Pair c = stageCoefs[k];
            const Pair out = r.states[k] - c * v;
            r.states[k] = snapDenormal(c * out + v);
            v = out;
        }
        r.fed = snapDenormal(v);
        return wet ? ((x + v) * kPairConstants.half / wetNormBoth - x) * mixBoth + x : x;
    }

    // A slice in place.
    void process(double* left, double* right, std::size_t n) {
        Running r = running();
        for (std::size_t i = 0; i < n; ++i) {
            const Pair y = step(Pair{left[i], right[i]}, r);
            left[i] = y[0];
            right[i] = y[1];
        }
        keep(r);
    }
    Stereo process(Stereo in) {
        process(&in.left, &in.right, 1);
        return in;
    }

private:
    // Moves the LFO on and counts the sample; true when the corners refresh at it.
    bool advanceClock() {
        lfoPhase += lfoIncrement;
        if (lfoPhase >= 1.0) lfoPhase -= 1.0;
        const bool refresh = refreshCounter % kRefreshInterval == 0;
        // Wraps instead of overflowing; 2^32 is a multiple of 16, so the schedule is unchanged.
        refreshCounter = static_cast<std::int32_t>(static_cast<std::uint32_t>(refreshCounter) + 1u);
        return refresh;
    }
};

} // namespace zorvane
