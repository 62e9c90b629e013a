#include "effects/phaser.h"

#include "effects/allpass_coefficient.h"

namespace zorvane {

namespace {
// kAllpassTan in both lanes.
struct AllpassTanPairs {
    Pair k[11];
};
constexpr AllpassTanPairs bothLanes() {
    AllpassTanPairs t{};
    for (int i = 0; i < 11; ++i)
        t.k[i] = Pair{kAllpassTan[i], kAllpassTan[i]};
    return t;
}
constexpr AllpassTanPairs kAllpassTanBoth = bothLanes();
} // namespace

void PhaserStage::prepare(double rate) { sampleRate = rate; }

void PhaserStage::reset() {
    lfoPhase = 0.0;
    refreshCounter = 0;
    stageStates.fill(Pair{});
    feedbackSample = Pair{};
    refreshPending = false;
    // stageCoefs are left alone: the counter is 0, so the next sample recomputes them.
}

void PhaserStage::updateCoefficients(const ParamValues& plain) {
    lfoIncrement = plain[ParamId::PhaserRate] / sampleRate;
    depth = plain[ParamId::PhaserDepth] * 0.01;
    feedback = plain[ParamId::PhaserFeedback] * 0.01;
    feedbackBoth = splat(feedback);
    wetNorm = feedback * 0.5 + 1.0;
    mix = plain[ParamId::PhaserDryWet] * 0.01;
    wetNormBoth = splat(wetNorm);
    mixBoth = splat(mix);
}

void PhaserStage::refreshStageCoefs() {
    // Both channels in the lanes of Pairs (left, right).
    const Pair maxHz = splat(0.42 * sampleRate);
    const Pair lowest = splat(20.0);
    // The angle in turns: a quarter cycle times the depth ahead on the right.
    const Pair turns = Pair{0.0, 1.0} * 0.25 * depth + lfoPhase;
    // +-2.4 octaves around 800 Hz at full depth.
    const Pair octaves = sinTurns(turns) * depth * 2.4;
    const Pair centre = 800.0 * exp2Fast(octaves);
    for (int k = 0; k < kStages; ++k) {
        // maxpd and minpd give their second operand unless the first wins, so
        // a NaN passes as it would through the comparisons it stands for.
        const Pair f = __builtin_ia32_minpd(maxHz, __builtin_ia32_maxpd(lowest, centre * kStageFactors[k]));
        stageCoefs[k] = allpassCoefficient(f / sampleRate, kAllpassTanBoth.k);
    }
}

} // namespace zorvane
