#pragma once

#include "effects/building_blocks.h"
#include "effects/effects_chain.h"
#include "engine/note_slot.h"
#include "engine/voice.h"
#include "params/param_id.h"
#include "params/param_specs.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace zorvane {

// The whole DSP state of one instance behind the few calls a processor makes:
// lifecycle, transport, parameters, notes and rendering. The engine keeps the
// parameter targets and their smoothing, the 128 keys and the control schedule
// to itself; its two stages, the voice and the effects chain, are plain records
// held by value. All buffers are sized in prepare() and never on the audio
// thread. A new engine holds none (hosts create many instances that never
// play): until a prepare() succeeds it renders silence.
class SynthEngine {
public:
    SynthEngine();

    // Lifecycle. prepare() takes the rate (clamped to 8000..384000 Hz), sizes
    // every buffer for it and ends with reset(); it is the only call that
    // allocates. It returns false when the system refused the memory: the
    // engine then holds no buffers and stays silent. reset() silences the voice
    // and the effects, lets go of every key, snaps the smoothing onto the
    // targets and runs a control update.
    bool prepare(double rate);
    void reset();

    // Transport, from the host once per block before its first sample.
    // A tempo that is not finite and above 0 leaves the previous one in force.
    void setTempo(double bpm);
    // Re-anchors the beat clock at the host's musical position (quarter notes);
    // a position that is not finite or 1e9 or more in size counts as none.
    void setMusicalPosition(double quarterNotes);
    // No host position this block: the beat clock runs on from where it is.
    void clearMusicalPosition();

    // A normalised target, sanitised here; the sustain pedal and all-notes-off
    // act at once, everything else at the next sample or control update.
    void setParameter(std::uint32_t id, double value);

    // Monophonic, last-note priority; `pitch` is 0..127, `noteId` -1 when the
    // host uses no identifiers.
    void noteOn(std::int32_t pitch, double velocity, std::int32_t noteId);
    void noteOff(std::int32_t pitch, std::int32_t noteId);
    void allNotesOff();

    // `n` stereo frames. The engine renders them in slices that never cross
    // the 16-sample control grid (counted from the reset): per slice the
    // control update when the slice starts on the grid, the smoothing and the
    // voice sample by sample into a buffer, then the chain, stage by stage.
    // Events and parameter changes go between calls, so a caller splits its
    // block at their sample offsets.
    void render(double* left, double* right, std::size_t n);
    Stereo renderSample() {
        Stereo frame;
        render(&frame.left, &frame.right, 1);
        return frame;
    }
    // One frame in two halves, for callers that time or test them apart: the
    // control schedule, smoothing and voice, then the effects chain (which
    // never rests here).
    double renderVoiceSample() {
        double v;
        renderVoice(&v, 1);
        return v;
    }
    Stereo processEffects(double voiceSample);

    // Rests. Where silent: the chain once every tail has died to exactly zero,
    // the voice's contours once both sit at 0; exact, the output does not
    // change. Where inaudible: the voice asleep 2 s after the last sound of a
    // note, a stage whose amount has been exactly 0 for its longest line
    // (see Voice and EffectsChain); the next sound starts from cleared states.
    // Both on by default; off, every stage runs at every sample.
    void setRestWhereSilent(bool on);
    void setRestWhereInaudible(bool on);

    // State, read only.
    double sampleRate() const { return sampleRate_; }
    bool prepared() const { return prepared_; } // every buffer is sized for sampleRate()
    double tempo() const { return tempo_; }     // BPM, 130 until the host reports a valid one
    const ParamValues& targetValues() const { return targetValues_; }
    const ParamValues& smoothedValues() const { return smoothedValues_; }
    const ParamValues& plainValues() const { return plainValues_; } // after MORPH, every 16 samples
    std::uint32_t controlCounter() const { return controlCounter_; }
    const std::array<NoteSlot, 128>& notes() const { return notes_; }
    std::int32_t currentNote() const { return currentNote_; } // -1 when none
    bool gate() const { return voice_.gate; }
    bool sustainDown() const { return sustainDown_; }
    // The ladder's corner for the next sample, with the mod wheel as it is now.
    double filterCutoff() const { return voice_.filterCutoff(plainSmoothed(ParamId::ModWheel)); }

    // The stages, for inspection.
    const Voice& voice() const { return voice_; }
    const EffectsChain& effects() const { return effects_; }
    // Both stages open for writing, for tests that put them in states no call
    // makes (a non-finite state, a sample in a line, a stage forced).
    struct Stages {
        Voice& voice;
        EffectsChain& effects;
    };
    Stages stagesForStateInjection() { return {voice_, effects_}; }

private:
    Voice voice_;
    EffectsChain effects_;

    // "Pitch bend" and "Mod wheel": the voice reads them smoothed every sample.
    static constexpr std::uint64_t kLiveControlBits =
        std::uint64_t{1} << index(ParamId::PitchBend) | std::uint64_t{1} << index(ParamId::ModWheel);
    static_assert(index(ParamId::PitchBend) < 64 && index(ParamId::ModWheel) < 64);

    void updateControl();
    void smoothParameters();
    // One slice (at most EffectsChain::kMaxSlice samples, within one control
    // period) of frames.
    void renderSlice(double* left, double* right, std::size_t n);
    // The voice's part of a slice. Returns a mask of the samples that were not
    // finite (bit i for sample i): the voice is cleared right after each.
    std::uint32_t renderVoice(double* out, std::size_t n);
    void handOverLiveControls() {
        voice_.setLiveControls(plainSmoothed(ParamId::PitchBend), plainSmoothed(ParamId::ModWheel));
    }
    double plainSmoothed(ParamId id) const { return normalizedToPlain(id, smoothedValues_[id]); }
    void reselectNote();
    std::int32_t slideMode() const;
    double glideMs() const;

    // Parameter targets and clock
    ParamValues targetValues_{}; // normalised, finite, in [0, 1]; written only by setParameter
    double sampleRate_ = 48000.0;
    bool prepared_ = false;
    double tempo_ = 130.0;

    // Keys
    std::array<NoteSlot, 128> notes_{};
    std::uint64_t noteCounter_ = 0;
    std::int32_t currentNote_ = -1;
    bool sustainDown_ = false;

    // Smoothing and control rate
    ParamValues smoothedValues_{};
    std::array<std::uint64_t, 2> movingParams_{}; // continuous parameters not yet at rest, one bit per id
    ParamValues plainValues_{};
    ParamValues unmorphedPlain_{};  // plain values before MORPH, cached ...
    ParamValues unmorphedSource_{}; // ... for these normalised inputs (NaN = none yet)
    double smoothingCoef_ = 0.0;
    // Unsigned so it wraps after 2^32 samples (a multiple of 16) instead of overflowing.
    std::uint32_t controlCounter_ = 0;
    // A target was set, a smoothed value moved or the tempo changed since the
    // last control update.
    bool controlInputsMoved_ = true;
};

inline void SynthEngine::smoothParameters() {
    // Only parameters still moving are visited. A value whose step leaves it
    // unchanged has reached its fixed point (the same inputs give the same
    // output), so it drops out until setParameter gives it a new target.
    if ((movingParams_[0] | movingParams_[1]) == 0) return;
    controlInputsMoved_ = true;
    for (std::size_t word = 0; word < movingParams_.size(); ++word) {
        std::uint64_t bits = movingParams_[word];
        while (bits) {
            const std::size_t id = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            bits &= bits - 1;
            const double t = targetValues_[id];
            const double before = smoothedValues_[id];
            double s = before + (t - before) * smoothingCoef_;
            // From MORPH on, values settle exactly; the older ones only approach.
            if (id >= index(ParamId::Morph) && std::fabs(t - s) < 1e-12) s = t;
            smoothedValues_[id] = s;
            if (s == before) movingParams_[word] &= ~(std::uint64_t{1} << (id % 64));
        }
    }
}

inline Stereo SynthEngine::processEffects(double voiceSample) {
    // A broken voice sample never enters the chain, whose recursions would
    // keep it for good; the chain still runs on silence so its clock, fades
    // and lines advance once per rendered sample.
    if (!std::isfinite(voiceSample)) {
        voice_.clearAfterFault();
        Stereo ignored;
        effects_.process(0.0, targetValues_, smoothingCoef_, ignored);
        return {0.0, 0.0};
    }
    Stereo out;
    if (!effects_.process(voiceSample, targetValues_, smoothingCoef_, out)) {
        // Something inside the chain blew up: start the voice and the effect
        // states from silence so the next frames are clean again.
        voice_.clearAfterFault();
        effects_.recoverFromFault(targetValues_);
    }
    return out;
}

// The transport calls come once per block: inline, so a host's one-sample
// blocks do not pay a call for each.
inline void SynthEngine::setTempo(double bpm) {
    // A host sends the same tempo block after block: that comparison first.
    if (bpm == tempo_ || !(bpm > 0.0 && bpm < HUGE_VAL)) return;
    tempo_ = bpm;
    controlInputsMoved_ = true;
}

inline void SynthEngine::setMusicalPosition(double quarterNotes) {
    if (std::fabs(quarterNotes) < 1e9) // false for infinities and NaN too
        effects_.anchorBeatClock(quarterNotes);
    else
        effects_.clearBeatPosition();
}

inline void SynthEngine::clearMusicalPosition() { effects_.clearBeatPosition(); }

} // namespace zorvane
