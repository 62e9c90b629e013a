#include "effects/phaser.h"

namespace zorvane {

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
    const Pair centre = 800.0 * Pair{std::exp2(octaves[0]), std::exp2(octaves[1])};
    for (int k = 0; k < kStages; ++k) {
        Pair f = centre * kStageFactors[k];
        f = select(f < lowest, lowest, f);
        f = select(f > maxHz, maxHz, f);
        const Pair t = tanHalfTurns(f / sampleRate);
        stageCoefs[k] = (1.0 - t) / (1.0 + t);
    }
}

} // namespace zorvane
