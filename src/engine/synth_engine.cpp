#include "engine/synth_engine.h"

#include "presets/morph.h"

#include <algorithm>
#include <limits>

namespace zorvane {

SynthEngine::SynthEngine() {
    unmorphedSource.fill(std::numeric_limits<double>::quiet_NaN());
    targetValues = normalizedDefaults();
    smoothedValues = normalizedDefaults();
    prepare(48000.0);
}

void SynthEngine::prepare(double rate) {
    sampleRate = std::clamp(rate, 8000.0, 384000.0);
    effects.prepare(sampleRate);
    designLowpass(decimatorA, 0.42 * sampleRate, 2.0 * sampleRate, 0.5411961);
    designLowpass(decimatorB, 0.42 * sampleRate, 2.0 * sampleRate, 1.306563);
    smoothingCoef = 1.0 - std::exp(-1.0 / (sampleRate * 0.008));
    reset();
}

void SynthEngine::reset() {
    notes.fill(NoteSlot{});
    noteCounter = 0;
    targetPitch = currentPitch = 36.0;
    currentNote = -1;
    oscPhase = subPhase = classicLevel = filterEnv = accentLevel = 0.0;
    gate = sustainDown = false;
    ladderState = {};
    ampEnv.clear();

    ampModeBlend = normalizedToPlain(ParamId::AmpEnvelopeMode, targetValues[ParamId::AmpEnvelopeMode]);
    smoothedValues = targetValues;
    movingParams = {};
    effects.reset(targetValues);
    decimatorA.clearState();
    decimatorB.clearState();
    controlCounter = 0;
    updateControl();
}

void SynthEngine::updateControl() {
    // Most values sit still between updates: convert only those that moved.
    for (std::size_t i = 0; i < kParamCount; ++i) {
        const double v = kParamSpecs[i].stepCount != 0 ? targetValues[i] : smoothedValues[i];
        if (v != unmorphedSource[i]) {
            unmorphedSource[i] = v;
            unmorphedPlain[i] = normalizedToPlain(paramAt(i), v);
        }
    }
    plainValues = unmorphedPlain;
    applyMorph(plainValues);

    const ParamValues& p = plainValues;
    const double fs = sampleRate;
    cutoffHz = p[ParamId::Cutoff];
    resonanceK = p[ParamId::Resonance] * 0.0394;
    envOctaves = p[ParamId::Envelope];
    accentAmount = p[ParamId::Accent] * 0.01;
    // The exp/pow formulas run only when their inputs moved (same bits, same result).
    if (voiceMemo.decay.changed({fs, p[ParamId::Decay]}))
        decayMultiplier = std::exp(-1.0 / (fs * p[ParamId::Decay] * 0.001));
    if (voiceMemo.drive.changed({p[ParamId::FilterDrive]})) {
        driveGain = std::pow(10.0, p[ParamId::FilterDrive] * 0.05);
        driveRoot = std::sqrt(driveGain);
    }
    if (voiceMemo.attack.changed({fs})) classicAttackCoef = std::exp(-1.0 / (fs * 0.002));
    if (voiceMemo.release.changed({fs, p[ParamId::Release]}))
        classicReleaseCoef = std::exp(-1.0 / (fs * p[ParamId::Release] * 0.001));
    const double glide = p[ParamId::Glide];
    if (voiceMemo.glide.changed({fs, glide, p[ParamId::SlideMode]}))
        glideCoef = (glide > 0.1 && p[ParamId::SlideMode] > 0.0) ? std::exp(-1.0 / (glide * fs * 0.001 * 0.333)) : 0.0;
    ampEnv.attackStep = 1.0 / std::max(fs * p[ParamId::AmpAttack] * 0.001, 1.0);
    ampEnv.decayStep = 1.0 / std::max(fs * p[ParamId::AmpDecay] * 0.001, 1.0);
    ampEnv.releaseStep = 1.0 / std::max(fs * p[ParamId::Release] * 0.001, 1.0);
    const double sustain = p[ParamId::AmpSustain] * 0.01;
    ampEnv.sustain = std::isfinite(sustain) ? std::clamp(sustain, 0.0, 1.0) : 0.0;
    pitchOffset = p[ParamId::Octave] * 12.0 + p[ParamId::Transpose];
    waveformIndex = static_cast<std::int32_t>(p[ParamId::Waveform]);
    subLevel = p[ParamId::SubOscillator] * 0.007;

    effects.updateCoefficients(plainValues, tempo);
}

void SynthEngine::setParameter(std::uint32_t id, double value) {
    if (id >= kParamCount) return;
    targetValues[id] = sanitizeNormalized(value);
    if (kParamSpecs[id].stepCount == 0) movingParams[id / 64] |= std::uint64_t{1} << (id % 64);
    if (id == index(ParamId::SustainPedal)) {
        // Judged on the raw value: a NaN counts as pedal up.
        const bool down = value >= 0.5;
        if (sustainDown && !down) {
            for (NoteSlot& s : notes)
                if (!s.held) s.active = false;
            reselectNote();
        }
        sustainDown = down;
    } else if (id == index(ParamId::AllNotesOff)) {
        // Any value ends all notes: the all-notes-off controller always carries 0.
        allNotesOff();
    }
}

} // namespace zorvane
