#pragma once

#include "effects/bitcrusher.h"
#include "effects/building_blocks.h"
#include "effects/compressor.h"
#include "effects/delay.h"
#include "effects/distortion.h"
#include "effects/flanger.h"
#include "effects/gator.h"
#include "effects/output_stage.h"
#include "effects/phaser.h"
#include "effects/reverb.h"
#include "effects/spatializer.h"
#include "params/param_id.h"

namespace zorvane {

// The fixed chain after the voice, one instance of every stage. Every stage
// runs every sample whatever its amount, so its buffers and followers stay live.
struct EffectsChain {
    double sampleRate = 48000.0;
    BitcrusherStage bitcrusher;
    DistortionStage distortion;
    OnePoleHighPass preDcBlocker; // 18 Hz, between the distortion and the delay
    DelayStage delay;
    ReverbStage reverb;
    double reverbMix = 0.0; // reverb blend, "Reverb dry/wet" x 0.01
    PhaserStage phaser;
    FlangerStage flanger;
    CompressorStage compressor;
    GatorStage gator; // also holds the beat clock
    SpatializerStage spatializer;
    OutputStage output;

    // Allocation happens only here. False when the system refused memory: then
    // no stage holds any and the chain must not run.
    bool prepare(double rate);
    // Gives every buffer back; prepare() must run before the chain does again.
    void release();
    void reset(const ParamValues& targets);
    void updateCoefficients(const ParamValues& plain, double tempo);

    // Clears every audio state after a non-finite frame, keeping what carries
    // no audio: the beat clock and gate, the delay-time glide and the fades.
    void recoverFromFault(const ParamValues& targets);

    // The beat clock lives in the gator; the engine drives it through these.
    void anchorBeatClock(double position) { gator.anchorClock(position); }
    void clearBeatPosition() { gator.clearPosition(); }
    void restartBeatClock() { gator.restartClock(); }
    bool beatPositionValid() const { return gator.positionValid; }

    // One sample through the chain; false when the output was not finite.
    bool process(double voice, const ParamValues& targets, double smoothingCoef, Stereo& out) {
        const double a = preDcBlocker.step(distortion.process(bitcrusher.process(voice)));
        const Stereo delayed = delay.process(a);
        const Stereo wet = reverb.process(delayed);
        Stereo s{wet.left * reverbMix + (1.0 - reverbMix) * delayed.left,
                 wet.right * reverbMix + (1.0 - reverbMix) * delayed.right};
        s = phaser.process(s);
        s = flanger.process(s);
        s = compressor.process(s);
        s = gator.process(s);
        s = spatializer.process(s);
        return output.process(s, targets[ParamId::Bypass] >= 0.5, targets[ParamId::MonoCheck] >= 0.5, smoothingCoef,
                              out);
    }
};

} // namespace zorvane
