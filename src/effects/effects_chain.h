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

#include <array>
#include <cstddef>
#include <cstdint>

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
    double reverbDry = 1.0; // 1 - reverbMix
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

    // Rest. Once nothing reaches the chain and all of it - every filter state
    // and every sample of every line - has come to rest on zero, a silent
    // sample would compute zeros from zeros and write zeros over zeros: only the
    // clocks, LFOs and glides move. The chain then rests: restSample() moves
    // those on and gives the (+0, +0) the whole chain would, without touching a
    // line; the next process() wakes it, as if every line had been written.
    //
    // Whether a line holds only zeros is known from what was written to it: a
    // sample the chain took in other than zero, or a written sample seen other
    // than zero, keeps it loud for one line length.
    static constexpr std::size_t kLineCount = 27;
    std::uint64_t processed = 0; // samples through the whole chain since the reset, rests included after them
    std::uint64_t drivenAt = 0;  // `processed` at the last one that came in other than zero; 0 = none
    std::uint64_t wokenAt = 0;   // `processed` when the last rest ended
    std::array<std::uint64_t, kLineCount> loudUntil{}; // line i holds only zeros once `processed` reaches this
    bool resting = false;
    std::uint64_t restedSamples = 0; // in the current rest

    // Every sample line of the chain, in a fixed order.
    template <class F> void forEachLine(F&& f) {
        reverb.endRun(); // its lines' write indices up to date
        f(delay.lineLeft);
        f(delay.lineRight);
        for (auto& channel : reverb.combs)
            for (ReverbComb& comb : channel)
                f(comb.line);
        for (auto& channel : reverb.allpasses)
            for (ReverbAllpass& ap : channel)
                f(ap.line);
        f(reverb.preDelayLeft);
        f(reverb.preDelayRight);
        for (DelayLine& line : flanger.lines)
            f(line);
        f(spatializer.decorrelatorA.line);
        f(spatializer.decorrelatorB.line);
        f(spatializer.haasLeft);
        f(spatializer.haasRight);
        f(spatializer.reflections);
    }

    // True when a silent sample may skip the chain: resting already, or (looked
    // at once every 16 samples) come to rest now.
    bool canRest() {
        if (resting) return true;
        return processed % 16 == 0 && settle();
    }
    Stereo restSample(const ParamValues& targets, double smoothingCoef) {
        bitcrusher.skipSilentSample();
        delay.skipSilentSample();
        reverb.skipSilentSample();
        phaser.skipSilentSample();
        flanger.skipSilentSample();
        gator.skipSilentSample();
        spatializer.skipSilentSample();
        output.skipSilentSample(targets[ParamId::Bypass] >= 0.5, targets[ParamId::MonoCheck] >= 0.5, smoothingCoef);
        ++restedSamples;
        return {0.0, 0.0};
    }

    // Samples that the lines of the delay, the flanger and the spatializer can take
    // without any of them reaching its buffer's end: within such a run they step
    // without a wrap check. (The reverb keeps a run of its own.) Worked out at the
    // sample that ends a run; a wake or a reset ends it.
    std::size_t lineRun = 0;

    // One sample through the chain; false when the output was not finite.
    // Inlined into the engine's sample loop: as a call of its own it saved and
    // restored every register it uses at each sample, and the engine's values
    // could not stay in registers across it.
    [[gnu::always_inline]] bool process(double voice, const ParamValues& targets, double smoothingCoef, Stereo& out) {
        if (resting) wake();
        if (lineRun != 0) {
            --lineRun;
            return step<true>(voice, targets, smoothingCoef, out);
        }
        const bool finite = step<false>(voice, targets, smoothingCoef, out);
        startLineRun();
        return finite;
    }

private:
    template <bool kInRun>
    [[gnu::always_inline]] bool step(double voice, const ParamValues& targets, double smoothingCoef, Stereo& out) {
        ++processed;
        if (voice != 0.0) drivenAt = processed;
        const double a = preDcBlocker.step(distortion.process(bitcrusher.process(voice)));
        const Stereo delayed = delay.process<kInRun>(a);
        const Stereo wet = reverb.process(delayed);
        Stereo s{wet.left * reverbMix + reverbDry * delayed.left, wet.right * reverbMix + reverbDry * delayed.right};
        s = phaser.process(s);
        s = flanger.process<kInRun>(s);
        s = compressor.process(s);
        s = gator.process(s);
        s = spatializer.process<kInRun>(s);
        return output.process(s, targets[ParamId::Bypass] >= 0.5, targets[ParamId::MonoCheck] >= 0.5, smoothingCoef,
                              out);
    }

    void startLineRun();
    // Every filter state, follower and hold of the chain on zero.
    bool statesSilent() const;
    // Brings each line's loud mark up to date and starts a rest when the states
    // and all lines are silent.
    bool settle();
    // Ends a rest: every line's write index moves on by the samples skipped.
    void wake();
};

} // namespace zorvane
