#include "engine/synth_engine.h"

#include "presets/morph.h"

#include <algorithm>
#include <limits>

namespace zorvane {

SynthEngine::SynthEngine() {
    unmorphedSource_.fill(std::numeric_limits<double>::quiet_NaN());
    targetValues_ = normalizedDefaults();
    smoothedValues_ = normalizedDefaults();
}

bool SynthEngine::prepare(double rate) {
    sampleRate_ = std::clamp(rate, 8000.0, 384000.0);
    prepared_ = effects.prepare(sampleRate_);
    smoothingCoef_ = 1.0 - std::exp(-1.0 / (sampleRate_ * 0.008));
    voice.prepare(sampleRate_, smoothingCoef_);
    reset();
    return prepared_;
}

void SynthEngine::reset() {
    notes_.fill(NoteSlot{});
    noteCounter_ = 0;
    currentNote_ = -1;
    sustainDown_ = false;
    voice.reset(normalizedToPlain(ParamId::AmpEnvelopeMode, targetValues_[ParamId::AmpEnvelopeMode]));

    smoothedValues_ = targetValues_;
    movingParams_ = {};
    handOverLiveControls();
    effects.reset(targetValues_);
    controlCounter_ = 0;
    updateControl();
}

void SynthEngine::updateControl() {
    // Most values sit still between updates: convert only those that moved.
    for (std::size_t i = 0; i < kParamCount; ++i) {
        const double v = kParamSpecs[i].stepCount != 0 ? targetValues_[i] : smoothedValues_[i];
        if (v != unmorphedSource_[i]) {
            unmorphedSource_[i] = v;
            unmorphedPlain_[i] = normalizedToPlain(paramAt(i), v);
        }
    }
    plainValues_ = unmorphedPlain_;
    applyMorph(plainValues_);

    voice.updateCoefficients(plainValues_);
    effects.updateCoefficients(plainValues_, tempo_);
    controlInputsMoved_ = false;
}

void SynthEngine::setParameter(std::uint32_t id, double value) {
    if (id >= kParamCount) return;
    targetValues_[id] = sanitizeNormalized(value);
    controlInputsMoved_ = true;
    if (kParamSpecs[id].stepCount == 0) movingParams_[id / 64] |= std::uint64_t{1} << (id % 64);
    if (id == index(ParamId::SustainPedal)) {
        // Judged on the raw value: a NaN counts as pedal up.
        const bool down = value >= 0.5;
        if (sustainDown_ && !down) {
            for (NoteSlot& s : notes_)
                if (!s.held) s.active = false;
            reselectNote();
        }
        sustainDown_ = down;
    } else if (id == index(ParamId::AllNotesOff)) {
        // Any value ends all notes: the all-notes-off controller always carries 0.
        allNotesOff();
    }
}

} // namespace zorvane
