// Monophonic, last-note priority key handling with the three slide modes.
#include "engine/synth_engine.h"

#include <algorithm>

namespace zorvane {

std::int32_t SynthEngine::slideMode() const {
    // Note handling reads the targets, not the smoothed values.
    return static_cast<std::int32_t>(normalizedToPlain(ParamId::SlideMode, targetValues[ParamId::SlideMode]));
}

double SynthEngine::glideMs() const { return normalizedToPlain(ParamId::Glide, targetValues[ParamId::Glide]); }

void SynthEngine::applyVelocity(double velocity) {
    velocityGain = 0.62 + 0.38 * velocity;
    accentLevel = std::clamp((velocity - 0.7) / 0.3, 0.0, 1.0);
}

void SynthEngine::triggerEnvelopes() {
    filterEnv = 1.0;
    ampEnv.trigger();
}

void SynthEngine::restartBeatClock() { effects.restartBeatClock(); }

void SynthEngine::noteOn(std::int32_t pitch, double velocity, std::int32_t noteId) {
    ++noteCounter;
    const bool wasGated = gate;
    NoteSlot& slot = notes[static_cast<std::size_t>(pitch)];
    slot.held = true;
    slot.active = true;
    slot.stamp = noteCounter;
    slot.noteId = noteId;
    slot.velocity = std::isfinite(velocity) ? std::clamp(velocity, 0.0, 1.0) : 0.0;

    // A phrase that starts from silence without a host position restarts the gator.
    if (!wasGated && !effects.beatPositionValid()) restartBeatClock();

    currentNote = pitch;
    gate = true;
    targetPitch = pitch;

    const std::int32_t mode = slideMode();
    const bool legato = wasGated && mode == 1;
    if (mode == 2 || legato) {
        if (glideMs() < 0.2) currentPitch = targetPitch;
    } else {
        currentPitch = targetPitch;
    }

    if (!legato) {
        triggerEnvelopes();
    } else if (ampEnv.stage == AmpStage::Idle || ampEnv.stage == AmpStage::Release) {
        ampEnv.trigger();
    }
    applyVelocity(std::isfinite(velocity) ? velocity : 0.0);
}

void SynthEngine::noteOff(std::int32_t pitch, std::int32_t noteId) {
    NoteSlot& s = notes[static_cast<std::size_t>(pitch)];
    // Another instance of the same key: not ours to release.
    if (noteId >= 0 && s.noteId >= 0 && noteId != s.noteId) return;
    s.held = false;
    if (!sustainDown) s.active = false;
    reselectNote();
}

void SynthEngine::reselectNote() {
    if (currentNote >= 0 && notes[static_cast<std::size_t>(currentNote)].active) return;

    std::int32_t best = -1;
    std::uint64_t bestStamp = 0;
    for (std::int32_t k = 0; k < 128; ++k) {
        const NoteSlot& s = notes[static_cast<std::size_t>(k)];
        if (s.active && (best < 0 || s.stamp > bestStamp)) {
            best = k;
            bestStamp = s.stamp;
        }
    }

    if (best < 0) {
        gate = false;
        currentNote = -1;
        ampEnv.release();
        return;
    }

    currentNote = best;
    targetPitch = best;
    if (slideMode() == 0) {
        currentPitch = best;
        triggerEnvelopes();
    }
    applyVelocity(notes[static_cast<std::size_t>(best)].velocity);
}

void SynthEngine::allNotesOff() {
    notes.fill(NoteSlot{});
    gate = false;
    sustainDown = false;
    currentNote = -1;
    ampEnv.release();
}

} // namespace zorvane
