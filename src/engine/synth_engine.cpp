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
    prepared_ = effects_.prepare(sampleRate_);
    smoothingCoef_ = 1.0 - std::exp(-1.0 / (sampleRate_ * 0.008));
    voice_.prepare(sampleRate_, smoothingCoef_);
    reset();
    return prepared_;
}

void SynthEngine::reset() {
    notes_.fill(NoteSlot{});
    noteCounter_ = 0;
    currentNote_ = -1;
    sustainDown_ = false;
    voice_.reset(normalizedToPlain(ParamId::AmpEnvelopeMode, targetValues_[ParamId::AmpEnvelopeMode]));

    smoothedValues_ = targetValues_;
    movingParams_ = {};
    handOverLiveControls();
    effects_.reset(targetValues_);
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

    voice_.updateCoefficients(plainValues_);
    effects_.updateCoefficients(plainValues_, tempo_, targetValues_);
    controlInputsMoved_ = false;
}

void SynthEngine::setRestWhereSilent(bool on) {
    voice_.restWhenSilent = on;
    effects_.restWhenSilent = on;
}

void SynthEngine::setRestWhereInaudible(bool on) {
    voice_.sleepWhenSilent = on;
    effects_.restAtZeroAmount = on;
    controlInputsMoved_ = true; // the stages look again at the next update
}

void SynthEngine::render(double* left, double* right, std::size_t n) {
    if (!prepared_) { // a host that processes before setting up hears silence
        std::fill(left, left + n, 0.0);
        std::fill(right, right + n, 0.0);
        return;
    }
    while (n != 0) {
        const std::size_t length = std::min<std::size_t>(n, 16 - controlCounter_ % 16);
        renderSlice(left, right, length);
        left += length;
        right += length;
        n -= length;
    }
}

std::uint32_t SynthEngine::renderVoice(double* out, std::size_t n) {
    // Every value the update computes follows from the targets, the smoothed
    // values, the tempo and the rate: with none of them moved since the last
    // one, it would compute the same numbers again.
    if (controlCounter_ % 16 == 0 && controlInputsMoved_) updateControl();
    controlCounter_ += static_cast<std::uint32_t>(n);
    voice_.adsr = targetValues_[ParamId::AmpEnvelopeMode] >= 0.5;
    if (voice_.stillAsleep()) {
        for (std::size_t i = 0; i < n; ++i) {
            const bool liveControlsMoving = (movingParams_[0] & kLiveControlBits) != 0;
            smoothParameters();
            if (liveControlsMoving) handOverLiveControls();
            out[i] = 0.0;
        }
        voice_.sleepFor(n);
        return 0;
    }
    // The smoothing of the slice first: the live controls the voice reads at
    // each sample.
    Voice::LiveControls live[EffectsChain::kMaxSlice];
    bool liveMoved = false;
    Voice::LiveControls current{voice_.bend, voice_.modWheel};
    for (std::size_t i = 0; i < n; ++i) {
        const bool liveControlsMoving = (movingParams_[0] & kLiveControlBits) != 0;
        smoothParameters();
        if (liveControlsMoving) {
            current = {plainSmoothed(ParamId::PitchBend), plainSmoothed(ParamId::ModWheel)};
            liveMoved = true;
        }
        live[i] = current;
    }
    const std::uint32_t faults = voice_.render(out, n, liveMoved ? live : nullptr);
    voice_.noteSilence(n);
    return faults;
}

void SynthEngine::renderSlice(double* left, double* right, std::size_t n) {
    double v[EffectsChain::kMaxSlice];
    const std::uint32_t faults = renderVoice(v, n);
    // The chain runs on silence in place of a broken sample, so its clock, fades
    // and lines advance once per rendered sample; the frame is silent.
    if (faults != 0) [[unlikely]]
        for (std::size_t i = 0; i < n; ++i)
            if (faults >> i & 1u) v[i] = 0.0;

    std::size_t i = 0;
    while (i < n) {
        // A silent voice into a chain at rest: only the chain's clocks move (the
        // voice itself runs on, its filter ringing on).
        if (v[i] == 0.0 && effects_.canRest()) {
            std::size_t end = i + 1;
            while (end < n && v[end] == 0.0)
                ++end;
            effects_.rest(end - i, targetValues_, smoothingCoef_);
            std::fill(left + i, left + end, 0.0);
            std::fill(right + i, right + end, 0.0);
            i = end;
            continue;
        }
        // Up to the next sample where the chain may come to rest.
        std::size_t end = n;
        const std::size_t check = i + (16 - effects_.processed % 16);
        if (check < n && v[check] == 0.0) end = check;
        const std::size_t done = effects_.process(v + i, end - i, targetValues_, smoothingCoef_, left + i, right + i);
        if (done != end - i) [[unlikely]] {
            // Something inside the chain blew up: start the voice and the effect
            // states from silence so the next frames are clean again.
            voice_.clearAfterFault();
            effects_.recoverFromFault(targetValues_);
        }
        i = end;
    }
    if (faults != 0) [[unlikely]]
        for (std::size_t k = 0; k < n; ++k)
            if (faults >> k & 1u) left[k] = right[k] = 0.0;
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
