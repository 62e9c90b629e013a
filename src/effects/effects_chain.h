#pragma once

#include "effects/building_blocks.h"
#include "effects/output_stage.h"
#include "params/param_id.h"

#include <cstdint>

namespace zorvane {

// The fixed chain after the voice, one instance of every stage. Every stage
// runs every sample whatever its amount, so its buffers and followers stay live.
struct EffectsChain {
    double sampleRate = 48000.0;
    OnePoleHighPass preDcBlocker; // 18 Hz, between the distortion and the delay
    double reverbMix = 0.0;       // reverb blend, "Reverb dry/wet" x 0.01
    OutputStage output;

    // Beat clock (host position or free running); lives with the gator.
    double songPosition = 0.0;
    std::uint64_t samplesSincePosition = 0;
    bool positionValid = false;
    void restartBeatClock() {
        songPosition = 0.0;
        samplesSincePosition = 0;
    }
    bool beatPositionValid() const { return positionValid; }

    // Allocation happens only here.
    void prepare(double rate);
    void reset(const ParamValues& targets);
    void updateCoefficients(const ParamValues& plain, double tempo);

    // One sample through the chain; false when the output was not finite.
    bool process(double voice, const ParamValues& targets, double smoothingCoef, Stereo& out) {
        const double a = preDcBlocker.step(voice);
        const Stereo delayed{a, a};
        const Stereo wet{0.0, 0.0};
        const Stereo blended{wet.left * reverbMix + (1.0 - reverbMix) * delayed.left,
                             wet.right * reverbMix + (1.0 - reverbMix) * delayed.right};
        const Stereo spatial = blended;
        return output.process(spatial, targets[ParamId::Bypass] >= 0.5, targets[ParamId::MonoCheck] >= 0.5,
                              smoothingCoef, out);
    }
};

} // namespace zorvane
