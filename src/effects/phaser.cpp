#include "effects/phaser.h"

#include "effects/allpass_coefficient.h"

namespace zorvane {

namespace {
// The refresh's constants in both lanes: kAllpassTan, then the stage factors.
struct RefreshConstants {
    Pair allpassTan[11];
    Pair stageFactors[PhaserStage::kStages];
};
constexpr Pair both(double x) { return Pair{x, x}; }
constexpr RefreshConstants bothLanes() {
    RefreshConstants t{};
    for (int i = 0; i < 11; ++i)
        t.allpassTan[i] = both(kAllpassTan[i]);
    for (int k = 0; k < PhaserStage::kStages; ++k)
        t.stageFactors[k] = both(PhaserStage::kStageFactors[k]);
    return t;
}
constexpr RefreshConstants kRefreshConstants = bothLanes();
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
    wet = mix > 0.0;
}

void PhaserStage::refreshStageCoefs() {
    const RefreshConstants& k = kRefreshConstants;
    // Both channels in the lanes of Pairs (left, right).
    const double maxHz = 0.42 * sampleRate;
    const Pair rate = splat(sampleRate);
    // The angle in turns: a quarter cycle times the depth ahead on the right.
    const Pair turns = Pair{0.0, 1.0} * 0.25 * depth + lfoPhase;
    // +-2.4 octaves around 800 Hz at full depth.
    const Pair octaves = sinTurns(turns) * depth * 2.4;
    const Pair centre = 800.0 * exp2Fast(octaves);
    for (int i = 0; i < kStages; ++i) {
        // maxPair and minPair give their second operand unless the first wins, so
        // a NaN passes as it would through the comparisons they stand for: kept
        // between 20 Hz and 0.42 fs.
        const Pair f = minPair(splat(maxHz), maxPair(splat(20.0), centre * k.stageFactors[i]));
        stageCoefs[i] = allpassCoefficient(f / rate, k.allpassTan);
    }
}

} // namespace zorvane
