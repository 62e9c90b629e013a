#include "sequencer/step_sequencer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorvane {

namespace {

constexpr double kSixteenth = 0.25; // quarter notes
// Share of its time a step sounds when it neither slides nor is tied on.
constexpr double kGate = 0.5;
// Beyond this the host's tempo is taken for garbage (steps would come faster
// than a block could hold them).
constexpr double kMaxTempo = 1000.0;
constexpr double kMaxPosition = 1e9;
// Bars longer than this (16 quarter notes) fall back to 4/4, which keeps the
// search for a step short.
constexpr double kMaxBarLength = 16.0;
// A block that does not start within this much of where the last one ended
// (quarter notes, about 16 ms at 120 BPM) is a jump: a loop or a relocation.
constexpr double kJumpTolerance = 1.0 / 32.0;
// Steps of two blocks that lie this close are the same step seen twice (the
// host's bar line may move by rounding); real steps lie at least 1/8 apart.
constexpr double kSameStep = 1.0 / 64.0;
// An event at a sample's position within this many samples sounds at that sample.
constexpr double kOffsetTolerance = 1e-4;

constexpr std::int32_t kNotPassed = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kNoteIdMask = 0x3FFFFFFF;

bool isPowerOfTwoDenominator(std::int32_t d) { return d == 1 || d == 2 || d == 4 || d == 8 || d == 16 || d == 32; }

std::int32_t playablePitch(int pitch) {
    while (pitch > 127)
        pitch -= 12;
    while (pitch < 0)
        pitch += 12;
    return pitch;
}

} // namespace

void StepSequencer::prepare(double sampleRate) {
    sampleRate_ = std::isfinite(sampleRate) ? std::clamp(sampleRate, 8000.0, 384000.0) : 48000.0;
    reset();
}

void StepSequencer::reset() {
    running_ = false;
    haveExpected_ = false;
    haveLastStep_ = false;
    releasePending_ = false;
    endAtOnce_ = false;
    haveFollower_ = false;
    sounding_ = false;
    playingStep_ = -1;
    activePattern_ = requestedPattern_;
    keyStamps_.fill(0);
    passedIds_.fill(kNotPassed);
    passedScan_ = 128;
    wasOn_ = on_;
    nextDue_ = kNever;
}

void StepSequencer::setControls(bool on, int pattern, double swingPercent) {
    on_ = on;
    requestedPattern_ = std::clamp(pattern, 0, kPatternCount - 1);
    const double swing = std::isfinite(swingPercent) ? std::clamp(swingPercent, 50.0, 75.0) : 50.0;
    // At 50 % a pair of sixteenths splits evenly; at 75 % the second starts three
    // quarters of the way into the eighth.
    swingDelay_ = (swing / 100.0 - 0.5) * (2.0 * kSixteenth);
}

void StepSequencer::stopSounding() {
    if (sounding_) endAtOnce_ = true;
    running_ = false;
    haveExpected_ = false;
    haveLastStep_ = false;
    releasePending_ = false;
    playingStep_ = -1;
}

void StepSequencer::beginBlock(const SequencerTransport& t, std::int32_t numSamples) {
    blockSamples_ = std::max<std::int32_t>(numSamples, 0);
    haveFollower_ = false;
    // Switched on: the keys the engine plays now become transposing keys.
    if (on_ && !wasOn_) passedScan_ = 0;
    wasOn_ = on_;
    // Off and quiet: nothing to end, nothing to play (every block of a sequencer
    // never switched on).
    if (!on_ && !running_ && !sounding_) {
        refreshDue();
        return;
    }

    const bool usable = on_ && t.playing && t.tempoValid && std::isfinite(t.tempo) && t.tempo > 0.0 &&
                        t.tempo <= kMaxTempo && t.positionValid && std::isfinite(t.position) &&
                        std::fabs(t.position) < kMaxPosition;
    if (!usable) {
        stopSounding();
        refreshDue();
        return;
    }

    quartersPerSample_ = t.tempo / (60.0 * sampleRate_);
    blockStart_ = t.position;

    const bool signature = t.signatureValid && t.numerator >= 1 && t.numerator <= 64 &&
                           isPowerOfTwoDenominator(t.denominator) && t.numerator * 4.0 / t.denominator <= kMaxBarLength;
    barLength_ = signature ? t.numerator * 4.0 / t.denominator : 4.0;
    // The host's bar line, when it is one for this position; else bars counted from 0.
    const bool bar = t.barValid && std::isfinite(t.barStart) && t.barStart <= t.position + 1e-9 &&
                     t.position - t.barStart < barLength_ + 1e-9;
    barStart_ = bar ? t.barStart : std::floor(t.position / barLength_) * barLength_;

    const double halfSample = 0.5 * quartersPerSample_;
    const bool jumped = !running_ || !haveExpected_ || std::fabs(t.position - expectedNextStart_) > kJumpTolerance;
    if (jumped) {
        if (sounding_) endAtOnce_ = true;
        releasePending_ = false;
        activePattern_ = requestedPattern_;
        haveLastStep_ = false;
    }
    next_ =
        haveLastStep_ ? firstStepFrom(lastStepTime_ + kSameStep, false) : firstStepFrom(t.position - halfSample, true);
    running_ = true;
    expectedNextStart_ = t.position + blockSamples_ * quartersPerSample_;
    haveExpected_ = true;
    refreshDue();
}

void StepSequencer::refreshDue() {
    if (haveFollower_ || endAtOnce_ || passedScan_ < 128) {
        nextDue_ = 0;
        return;
    }
    if (!running_ || blockSamples_ == 0) {
        nextDue_ = kNever;
        return;
    }
    nextDue_ = offsetOf(next_.time);
    if (releasePending_) nextDue_ = std::min(nextDue_, offsetOf(releaseTime_));
}

bool StepSequencer::keyOn(std::int32_t pitch, std::int32_t noteId) {
    if (pitch < 0 || pitch > 127) return false;
    const auto k = static_cast<std::size_t>(pitch);
    if (++keyCounter_ == 0) keyCounter_ = 1;
    keyStamps_[k] = keyCounter_;
    if (on_) return false;
    passedIds_[k] = noteId;
    return true;
}

bool StepSequencer::keyOff(std::int32_t pitch, std::int32_t /*noteId*/) {
    if (pitch < 0 || pitch > 127) return false;
    const auto k = static_cast<std::size_t>(pitch);
    keyStamps_[k] = 0;
    if (on_) return false;
    passedIds_[k] = kNotPassed;
    return true;
}

int StepSequencer::transposition() const {
    int key = -1;
    std::uint32_t latest = 0;
    for (int k = 0; k < 128; ++k) {
        const std::uint32_t stamp = keyStamps_[static_cast<std::size_t>(k)];
        if (stamp > latest) {
            latest = stamp;
            key = k;
        }
    }
    return key < 0 ? 0 : key - kUntransposedKey;
}

int StepSequencer::stepsPerBar() const {
    return std::max(1, static_cast<int>(std::ceil(barLength_ / kSixteenth - 1e-9)));
}

double StepSequencer::stepTime(double barStart, int index) const {
    const double straight = barStart + index * kSixteenth;
    if (index % 2 == 0 || swingDelay_ <= 0.0) return straight;
    // In a bar that ends on half a pair the last step may have no room to swing.
    const double end = std::min(barStart + (index + 1) * kSixteenth, barStart + barLength_);
    const double swung = straight + swingDelay_;
    return swung < end - kSameStep ? swung : straight;
}

StepSequencer::GridStep StepSequencer::firstStepFrom(double time, bool inclusive) const {
    const int steps = stepsPerBar();
    const double bar = std::floor((time - barStart_) / barLength_);
    for (int b = -1; b <= 2; ++b) {
        const double start = barStart_ + (bar + b) * barLength_;
        const int from = std::clamp(static_cast<int>(std::floor((time - start) / kSixteenth)) - 1, 0, steps);
        for (int k = from; k < steps; ++k) {
            const double at = stepTime(start, k);
            if (inclusive ? at >= time : at > time) return {at, start, k};
        }
    }
    const double start = barStart_ + (bar + 3) * barLength_;
    return {start, start, 0};
}

StepSequencer::GridStep StepSequencer::stepAfter(const GridStep& step) const {
    if (step.indexInBar + 1 < stepsPerBar())
        return {stepTime(step.barStart, step.indexInBar + 1), step.barStart, step.indexInBar + 1};
    const double start = step.barStart + barLength_;
    return {start, start, 0};
}

double StepSequencer::stepEnd(const GridStep& step) const { return stepAfter(step).time; }

int StepSequencer::patternAt(const GridStep& step) const {
    return step.indexInBar == 0 ? requestedPattern_ : activePattern_;
}

const SequencerStep& StepSequencer::patternStep(const GridStep& step, int& indexInPattern) const {
    const Pattern& pattern = bank_[static_cast<std::size_t>(patternAt(step))];
    const int length = std::clamp<int>(pattern.length, 1, kMaxPatternSteps);
    indexInPattern = step.indexInBar % length;
    return pattern.steps[static_cast<std::size_t>(indexInPattern)];
}

std::int32_t StepSequencer::offsetOf(double time) const {
    const double samples = (time - blockStart_) / quartersPerSample_;
    if (!(samples > 0.0)) return 0;
    if (samples >= blockSamples_) return blockSamples_;
    return std::min(blockSamples_, static_cast<std::int32_t>(std::ceil(samples - kOffsetTolerance)));
}

SequencerEvent StepSequencer::noteOff(std::int32_t offset) const {
    return {offset, false, soundingPitch_, 0.0, soundingId_};
}

void StepSequencer::holdOrRelease(const GridStep& step, const SequencerStep& content) {
    int nextIndex = 0;
    const SequencerStep& following = patternStep(next_, nextIndex);
    // A slide keeps the note on into the next one, which then starts while this
    // one still sounds; a tie after it holds it on anyway.
    if (content.slide || following.kind == StepKind::Tie) {
        releasePending_ = false;
        return;
    }
    releasePending_ = true;
    releaseTime_ = step.time + kGate * (stepEnd(step) - step.time);
}

bool StepSequencer::playStep(SequencerEvent& event) {
    const GridStep step = next_;
    next_ = stepAfter(step);
    lastStepTime_ = step.time;
    haveLastStep_ = true;
    if (step.indexInBar == 0) activePattern_ = requestedPattern_; // a new pattern waits for the bar line

    int index = 0;
    const SequencerStep& content = patternStep(step, index);
    const Pattern& pattern = bank_[static_cast<std::size_t>(activePattern_)];
    playingStep_ = index;
    const std::int32_t offset = offsetOf(step.time);

    switch (content.kind) {
    case StepKind::Note: {
        const std::int32_t pitch = playablePitch(stepPitch(pattern, content) + transposition());
        event = {offset, true, pitch, content.accent ? kAccentVelocity : kPlainVelocity, nextNoteId_};
        nextNoteId_ = (nextNoteId_ + 1) & kNoteIdMask;
        // Held on from the step before: the new note starts first, so the voice
        // sees two overlapping notes and glides.
        if (sounding_) {
            follower_ = noteOff(offset);
            haveFollower_ = true;
        }
        sounding_ = true;
        soundingPitch_ = pitch;
        soundingId_ = event.noteId;
        holdOrRelease(step, content);
        return true;
    }
    case StepKind::Tie:
        if (sounding_) holdOrRelease(step, content);
        return false;
    case StepKind::Rest:
        if (!sounding_) return false;
        event = noteOff(offset);
        sounding_ = false;
        releasePending_ = false;
        return true;
    }
    return false;
}

bool StepSequencer::takeEvent(std::int32_t sample, SequencerEvent& event) {
    const bool found = nextScheduled(sample, event);
    refreshDue();
    return found;
}

bool StepSequencer::nextScheduled(std::int32_t sample, SequencerEvent& event) {
    if (haveFollower_) {
        haveFollower_ = false;
        event = follower_;
        return true;
    }
    if (endAtOnce_) {
        endAtOnce_ = false;
        if (sounding_) {
            event = noteOff(0);
            sounding_ = false;
            return true;
        }
    }
    while (passedScan_ < 128) {
        const auto k = static_cast<std::size_t>(passedScan_++);
        if (passedIds_[k] == kNotPassed) continue;
        event = {0, false, static_cast<std::int32_t>(k), 0.0, passedIds_[k]};
        passedIds_[k] = kNotPassed;
        return true;
    }
    if (!running_ || blockSamples_ == 0) return false;

    for (;;) {
        const std::int32_t stepOffset = offsetOf(next_.time);
        if (releasePending_) {
            const std::int32_t releaseOffset = offsetOf(releaseTime_);
            if (releaseOffset <= stepOffset && releaseOffset <= sample && releaseOffset < blockSamples_) {
                releasePending_ = false;
                event = noteOff(releaseOffset);
                sounding_ = false;
                return true;
            }
        }
        if (stepOffset > sample || stepOffset >= blockSamples_) return false;
        if (playStep(event)) return true;
    }
}

} // namespace zorvane
