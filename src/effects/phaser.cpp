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
    wetNorm = feedback * 0.5 + 1.0;
    mix = plain[ParamId::PhaserDryWet] * 0.01;
}

void PhaserStage::refreshStageCoefs() {
    const double maxHz = 0.42 * sampleRate;
    for (int ch = 0; ch < 2; ++ch) {
        // The angle in turns: a quarter cycle times the depth ahead on the right.
        const double turns = ch * 0.25 * depth + lfoPhase;
        // +-2.4 octaves around 800 Hz at full depth.
        const double centre = 800.0 * std::exp2(sinTurns(turns) * depth * 2.4);
        for (int k = 0; k < kStages; ++k) {
            double f = centre * kStageFactors[k];
            if (f < 20.0) f = 20.0;
            if (f > maxHz) f = maxHz;
            const double t = tanHalfTurns(f / sampleRate);
            stageCoefs[k][ch] = (1.0 - t) / (1.0 + t);
        }
    }
}

} // namespace zorvane
