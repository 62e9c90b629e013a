#pragma once

#include "effects/building_blocks.h"
#include "effects/dsp_math.h"
#include "effects/effects_chain.h"
#include "engine/acid_ladder.h"
#include "engine/amp_envelope.h"
#include "engine/biquad.h"
#include "engine/note_slot.h"
#include "engine/oscillator.h"
#include "params/param_id.h"
#include "params/param_specs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace zorvane {

// The whole DSP state of one instance: parameter targets and smoothing, the
// 128 keys, the voice and the effects chain. Plain data, held by value; all
// buffers are sized in prepare() and never on the audio thread.
struct SynthEngine {
    // Parameter targets and clock
    ParamValues targetValues{}; // normalised, finite, in [0, 1]; written only by setParameter
    double sampleRate = 48000.0;
    double tempo = 130.0; // BPM, until the host reports a valid one

    // Keys and voice
    std::array<NoteSlot, 128> notes{};
    std::uint64_t noteCounter = 0;
    std::int32_t currentNote = -1;
    bool gate = false;
    bool sustainDown = false;
    double oscPhase = 0.0; // [0, 1)
    double subPhase = 0.0; // [0, 1)
    double filterEnv = 0.0;
    double classicLevel = 0.0;
    double currentPitch = 36.0; // fractional MIDI note while gliding
    double targetPitch = 36.0;
    double accentLevel = 0.0;  // 0..1
    double velocityGain = 1.0; // kept across reset

    // Smoothing and control rate
    ParamValues smoothedValues{};
    std::array<std::uint64_t, 2> movingParams{}; // continuous parameters not yet at rest, one bit per id
    ParamValues plainValues{};                   // after MORPH, refreshed every 16 samples
    ParamValues unmorphedPlain{};                // plain values before MORPH, cached ...
    ParamValues unmorphedSource{};               // ... for these normalised inputs (NaN = none yet)
    double smoothingCoef = 0.0;
    // Unsigned so it wraps after 2^32 samples (a multiple of 16) instead of overflowing.
    std::uint32_t controlCounter = 0;

    // Acid filter
    std::array<double, 4> ladderState{};
    Biquad decimatorA; // two sections of a 4th-order Butterworth at 0.42 fs, run at 2 fs
    Biquad decimatorB;

    // Amplitude envelope
    AmpEnvelope ampEnv;
    double ampModeBlend = 0.0; // 0 = CLASSIC, 1 = ADSR

    // Effects and the output stage
    EffectsChain effects;

    // Voice coefficients (control rate)
    double cutoffHz = 450.0;
    double resonanceK = 0.0;
    double envOctaves = 0.0;
    double decayMultiplier = 0.0;
    double accentAmount = 0.0;
    double driveGain = 1.0;
    double driveRoot = 1.0; // sqrt(driveGain): the ladder input is divided by it
    double classicAttackCoef = 0.0;
    double classicReleaseCoef = 0.0;
    double glideCoef = 0.0;
    double pitchOffset = 0.0;
    double subLevel = 0.0;
    std::int32_t waveformIndex = 0;
    struct {
        InputMemo<2> decay, release;
        InputMemo<1> drive, attack;
        InputMemo<3> glide;
    } voiceMemo;

    SynthEngine();

    void prepare(double rate);
    void reset();
    void updateControl();
    void setParameter(std::uint32_t id, double value);

    void noteOn(std::int32_t pitch, double velocity, std::int32_t noteId);
    void noteOff(std::int32_t pitch, std::int32_t noteId);
    void reselectNote();
    void allNotesOff();

    Stereo renderSample() { return processEffects(renderVoiceSample()); }

    // Everything up to the effects: the control schedule, smoothing and the
    // voice. Returns the mono voice sample.
    double renderVoiceSample() {
        if (controlCounter++ % 16 == 0) updateControl();
        smoothParameters();
        return renderVoice();
    }

    Stereo processEffects(double voice) {
        // A broken voice sample never enters the chain, whose recursions would
        // keep it for good; the chain still runs on silence so its clock, fades
        // and lines advance once per rendered sample.
        if (!std::isfinite(voice)) {
            clearVoiceAfterFault();
            Stereo ignored;
            effects.process(0.0, targetValues, smoothingCoef, ignored);
            return {0.0, 0.0};
        }
        Stereo out;
        if (!effects.process(voice, targetValues, smoothingCoef, out)) {
            // Something inside the chain blew up: start the voice and the effect
            // states from silence so the next frames are clean again.
            clearVoiceAfterFault();
            effects.recoverFromFault(targetValues);
        }
        return out;
    }

    // The filter states, the decimator after them (which the ladder's output
    // has already reached) and the CLASSIC level start again from silence.
    void clearVoiceAfterFault() {
        ladderState = {};
        decimatorA.clearState();
        decimatorB.clearState();
        classicLevel = 0.0;
    }

    // The ladder's corner for the next sample: envelope, accent and mod wheel
    // above the cutoff, kept between 20 Hz and min(0.42 fs, 18 kHz).
    double filterCutoff() const {
        const double mod = plainSmoothed(ParamId::ModWheel);
        const double depth = (1.0 + 0.65 * accentLevel * accentAmount) * envOctaves * filterEnv;
        const double fc = cutoffHz * std::exp2(0.02 * mod + depth);
        const double fMax = std::min(0.42 * sampleRate, 18000.0);
        return fc < 20.0 ? 20.0 : (fc > fMax ? fMax : fc);
    }

    // Beat clock restart of a note that finds nothing sounding and no host position.
    void restartBeatClock();

    double plainSmoothed(ParamId id) const { return normalizedToPlain(id, smoothedValues[id]); }

private:
    void smoothParameters();
    double renderVoice();
    std::int32_t slideMode() const;
    double glideMs() const;
    void applyVelocity(double velocity);
    void triggerEnvelopes();
};

inline void SynthEngine::smoothParameters() {
    // Only parameters still moving are visited. A value whose step leaves it
    // unchanged has reached its fixed point (the same inputs give the same
    // output), so it drops out until setParameter gives it a new target.
    for (std::size_t word = 0; word < movingParams.size(); ++word) {
        std::uint64_t bits = movingParams[word];
        while (bits) {
            const std::size_t id = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            bits &= bits - 1;
            const double t = targetValues[id];
            const double before = smoothedValues[id];
            double s = before + (t - before) * smoothingCoef;
            // From MORPH on, values settle exactly; the older ones only approach.
            if (id >= index(ParamId::Morph) && std::fabs(t - s) < 1e-12) s = t;
            smoothedValues[id] = s;
            if (s == before) movingParams[word] &= ~(std::uint64_t{1} << (id % 64));
        }
    }
}

inline double SynthEngine::renderVoice() {
    // Glide
    if (glideCoef > 0.0)
        currentPitch = targetPitch + (currentPitch - targetPitch) * glideCoef;
    else
        currentPitch = targetPitch;

    // Pitch and frequency
    const double bend = plainSmoothed(ParamId::PitchBend);
    const double f = 440.0 * std::exp2((pitchOffset + currentPitch + bend - 69.0) / 12.0);
    const double fOsc = std::min(f, 0.18 * sampleRate);

    const double fc = filterCutoff();
    const LadderCoefs ladder = LadderCoefs::make(fc, sampleRate, resonanceK, driveGain, driveRoot);
    const double dt = fOsc / (2.0 * sampleRate);

    // Two sub-steps at twice the rate; only the second one's decimated output is kept.
    double filterOut = 0.0;
    for (int sub = 0; sub < 2; ++sub) {
        const double y = oscillatorValue(waveformIndex, oscPhase, dt);
        oscPhase = advancePhase(oscPhase, dt);
        subPhase = advancePhase(subPhase, dt * 0.5);
        // The sub costs a sin; with the level at 0 it adds nothing.
        const double x = subLevel != 0.0 ? y + subLevel * std::sin(kTwoPi * subPhase) : y;
        filterOut = decimatorB.step(decimatorA.step(ladderStep(ladderState, ladder, x)));
    }

    // Envelopes: the filter of this sample used the envelope of the previous one.
    filterEnv = snapDenormal(filterEnv * decayMultiplier);
    const double accentGain = 1.0 + 0.5 * accentLevel * accentAmount;
    const double classicTarget = gate ? accentGain * (0.7 + 0.3 * filterEnv) * velocityGain : 0.0;
    const double c = gate ? classicAttackCoef : classicReleaseCoef;
    classicLevel = snapDenormal(classicTarget + (classicLevel - classicTarget) * c);
    const double m = targetValues[ParamId::AmpEnvelopeMode] >= 0.5 ? 1.0 : 0.0;
    ampEnv.step(m != 0.0 || ampModeBlend != 0.0); // its level is heard only then
    ampModeBlend += (m - ampModeBlend) * smoothingCoef;
    if (std::fabs(ampModeBlend - m) < 1e-12) ampModeBlend = m;

    double amp;
    if (ampModeBlend == 0.0) {
        amp = classicLevel;
    } else {
        const double adsrAmp = accentGain * ampEnv.level * velocityGain;
        amp = ampModeBlend == 1.0 ? adsrAmp : classicLevel + (adsrAmp - classicLevel) * ampModeBlend;
    }
    return amp * 1.5 * filterOut;
}

} // namespace zorvane
