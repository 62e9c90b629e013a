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

// The fixed chain after the voice, one instance of every stage, run a slice at
// a time. A stage runs at every sample until its amount has been 0 long enough
// to rest (below).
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
    // `targets`: the normalised targets, which tell a stage whose amount is at
    // 0 whether it is about to leave it.
    void updateCoefficients(const ParamValues& plain, double tempo, const ParamValues& targets);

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

    // Rest of the stages nobody hears. A stage whose amount (dry/wet, the
    // gator's depth; for the spatializer, passing its input unchanged) has been
    // exactly 0, target and smoothed value, for as long as its longest line
    // stops: its lines and states are cleared and left alone, its LFO phases
    // move on in closed form, and it wakes clean when the amount leaves 0. This
    // departs from running it (its lines would hold what came in while
    // nobody heard it), which is why it is a switch: off, every stage runs.
    enum RestingStage : std::size_t {
        kCrusher,
        kDistortion,
        kDelay,
        kReverb,
        kPhaser,
        kFlanger,
        kCompressor,
        kGator,
        kSpatializer,
        kRestingStages
    };
    struct AmountRest {
        bool atZero = false;         // at the last control update
        bool resting = false;        // the stage is skipped
        std::uint64_t zeroSince = 0; // now() when it came to 0
    };
    std::array<AmountRest, kRestingStages> amountRest{};
    // now() at which the next amount rest is due (none: the largest count).
    std::uint64_t nextAmountRest = ~std::uint64_t{0};
    bool restAtZeroAmount = true;
    // The silence rest below; off, the chain always runs.
    bool restWhenSilent = true;
    bool stageResting(RestingStage s) const { return amountRest[s].resting; }
    // Samples the chain has been through since the reset, its rests included.
    std::uint64_t now() const { return processed + restedSamples; }

    // True when a silent sample may skip the chain: resting already, or (looked
    // at once every 16 samples) come to rest now.
    bool canRest() {
        if (resting) return true;
        if (!restWhenSilent) return false;
        return processed % 16 == 0 && settle();
    }
    Stereo restSample(const ParamValues& targets, double smoothingCoef) {
        rest(1, targets, smoothingCoef);
        return {0.0, 0.0};
    }

    // The longest slice process() takes.
    static constexpr std::size_t kMaxSlice = 16;

    // A slice of `n` (at most kMaxSlice) voice samples through every stage, in
    // the chain's order, into `left` and `right`; the mono stages work on
    // `voice` in place, so it holds their output afterwards. Returns the index of the first
    // frame that was not finite, or n: from there on the slice is silence, and
    // the caller must start the voice and the chain clean (recoverFromFault).
    std::size_t process(double* voice, std::size_t n, const ParamValues& targets, double smoothingCoef, double* left,
                        double* right);
    // One sample; false when the output was not finite.
    bool process(double voice, const ParamValues& targets, double smoothingCoef, Stereo& out) {
        return process(&voice, 1, targets, smoothingCoef, &out.left, &out.right) == 1;
    }
    // `n` silent samples of a chain that canRest(): each gives (+0, +0). The
    // stages resting at a zero amount move their LFOs on in closed form.
    void rest(std::size_t n, const ParamValues& targets, double smoothingCoef);

private:
    // Every filter state, follower and hold of the chain on zero.
    bool statesSilent() const;
    // Brings each line's loud mark up to date and starts a rest when the states
    // and all lines are silent.
    bool settle();
    // Ends a rest: every line's write index moves on by the samples skipped.
    void wake();
    // Starts the amount rests that are due.
    void settleAmounts();
    // The phaser and the flanger in one loop, frame by frame: the phaser's
    // recursion of the next frame runs while the flanger works on this one.
    void processPhaserAndFlanger(double* left, double* right, std::size_t n);
    void noteAmount(RestingStage s, bool atZero);
    std::size_t longestLine(RestingStage s) const;
    void clearForRest(RestingStage s);
    void wakeFromRest(RestingStage s);
};

} // namespace zorvane
