// Monophonic, last-note priority key handling with the three slide modes.
#include "engine/synth_engine.h"

#include <algorithm>

namespace zorvane {

std::int32_t SynthEngine::slideMode() const {
    // Note handling reads the targets, not the smoothed values.
    return static_cast<std::int32_t>(normalizedToPlain(ParamId::SlideMode, targetValues_[ParamId::SlideMode]));
}

double SynthEngine::glideMs() const { return normalizedToPlain(ParamId::Glide, targetValues_[ParamId::Glide]); }

void SynthEngine::noteOn(std::int32_t pitch, double velocity, std::int32_t noteId) {
    ++noteCounter_;
    const bool wasGated = voice_.gate;
    NoteSlot& slot = notes_[static_cast<std::size_t>(pitch)];
    slot.held = true;
    slot.active = true;
    slot.stamp = noteCounter_;
    slot.noteId = noteId;
    slot.velocity = std::isfinite(velocity) ? std::clamp(velocity, 0.0, 1.0) : 0.0;

    // A phrase that starts from silence without a host position restarts the gator.
    if (!wasGated && !effects_.beatPositionValid()) effects_.restartBeatClock();

    currentNote_ = pitch;
    voice_.gate = true;
    voice_.targetPitch = pitch;

    const std::int32_t mode = slideMode();
    const bool legato = wasGated && mode == 1;
    if (mode == 2 || legato) {
        if (glideMs() < 0.2) voice_.currentPitch = voice_.targetPitch;
    } else {
        voice_.currentPitch = voice_.targetPitch;
    }

    if (!legato) {
        voice_.trigger();
    } else if (voice_.ampEnv.stage == AmpStage::Idle || voice_.ampEnv.stage == AmpStage::Release) {
        voice_.ampEnv.trigger();
    }
    voice_.setVelocity(std::isfinite(velocity) ? velocity : 0.0);
}

void SynthEngine::noteOff(std::int32_t pitch, std::int32_t noteId) {
    NoteSlot& s = notes_[static_cast<std::size_t>(pitch)];
    // Another instance of the same key: not ours to release.
    if (noteId >= 0 && s.noteId >= 0 && noteId != s.noteId) return;
    s.held = false;
    if (!sustainDown_) s.active = false;
    reselectNote();
}

void SynthEngine::reselectNote() {
    if (currentNote_ >= 0 && notes_[static_cast<std::size_t>(currentNote_)].active) return;

    std::int32_t best = -1;
    std::uint64_t bestStamp = 0;
    for (std::int32_t k = 0; k < 128; ++k) {
        const NoteSlot& s = notes_[static_cast<std::size_t>(k)];
        if (s.active && (best < 0 || s.stamp > bestStamp)) {
            best = k;
            bestStamp = s.stamp;
        }
    }

    if (best < 0) {
        voice_.gate = false;
        currentNote_ = -1;
        voice_.ampEnv.release();
        return;
    }

    currentNote_ = best;
    voice_.targetPitch = best;
    if (slideMode() == 0) {
        voice_.currentPitch = best;
        voice_.trigger();
    }
    voice_.setVelocity(notes_[static_cast<std::size_t>(best)].velocity);
}

void SynthEngine::allNotesOff() {
    notes_.fill(NoteSlot{});
    voice_.gate = false;
    sustainDown_ = false;
    currentNote_ = -1;
    voice_.ampEnv.release();
}

} // namespace zorvane
