#pragma once

#include "sequencer/pattern.h"

#include <array>
#include <cstdint>

namespace zorvane {

// What the host says about its transport for one block, already taken apart
// from the host's structure. Any field may be nonsense: the player checks.
struct SequencerTransport {
    bool playing = false;
    bool tempoValid = false;
    double tempo = 0.0; // beats (quarter notes) per minute
    bool positionValid = false;
    double position = 0.0; // quarter notes at the block's first sample
    bool barValid = false;
    double barStart = 0.0; // quarter notes at the start of the bar the block starts in
    bool signatureValid = false;
    std::int32_t numerator = 4;
    std::int32_t denominator = 4;
};

// A note for the engine, at a sample offset inside the current block.
struct SequencerEvent {
    std::int32_t offset = 0;
    bool on = false;
    std::int32_t pitch = 0;
    double velocity = 0.0;
    std::int32_t noteId = -1;
};

inline constexpr double kAccentVelocity = 1.0;
inline constexpr double kPlainVelocity = 0.6;

// Plays the current pattern in sixteenths locked to the host's bars and hands out
// the notes as events with sample offsets, in time order, for the processor to
// merge with the host's own. While it is on, the host's keys transpose the
// pattern instead of sounding; while it is off it only keeps track of the keys it
// let through, so that switching it on can end them.
//
// Each bar starts the pattern at its first step; a pattern shorter than the bar
// repeats inside it, a longer one is cut at the bar line. A step sounds for half
// its time, unless it slides (it is then held until the next note has started,
// so that the notes overlap) or the next step ties it on.
//
// Audio thread only; nothing here allocates.
class StepSequencer {
public:
    void prepare(double sampleRate);
    // Forgets the sounding note, the keys and the position, as after a restart of
    // processing (the engine has let go of every key then).
    void reset();

    void setBank(const PatternBank& bank) { bank_ = bank; }
    const PatternBank& bank() const { return bank_; }
    // Once per block, before beginBlock. The pattern (0..7) takes over at the next
    // bar line, or at once when the transport (re)starts; swing in percent 50..75.
    void setControls(bool on, int pattern, double swingPercent);
    bool on() const { return on_; }
    // Off, and nothing left over from being on: a block needs no beginBlock.
    bool idle() const { return !on_ && !wasOn_ && !running_ && !sounding_; }

    // The host's transport for a block of `numSamples` (0: a block that only
    // delivers events). Ends the sounding note at offset 0 when the transport
    // stops, jumps or is not usable, and the keys let through when it was
    // switched on.
    void beginBlock(const SequencerTransport& transport, std::int32_t numSamples);

    // A host key. True when the engine should play it: only while the sequencer is
    // off. While on, the key held last transposes the pattern (relative to C3).
    bool keyOn(std::int32_t pitch, std::int32_t noteId);
    bool keyOff(std::int32_t pitch, std::int32_t noteId);

    // The next event due at or before sample `sample` of the block, if any. Call
    // with increasing samples; the events of a sample come out in their order.
    // Called for every sample: until the next event is due it only compares.
    bool nextEvent(std::int32_t sample, SequencerEvent& event) {
        return sample >= nextDue_ && takeEvent(sample, event);
    }
    // The first sample of the block at which nextEvent may give one; a caller can
    // skip it for the samples before (2^31 - 1: none in this block).
    std::int32_t nextDue() const { return nextDue_; }

    // The step of the pattern now playing (0..15), -1 when the sequencer is not playing.
    int playingStep() const { return playingStep_; }
    // The pattern now playing (0..7).
    int activePattern() const { return activePattern_; }
    // Semitones from C3 of the key that transposes now.
    int transposition() const;

private:
    struct GridStep {
        double time = 0.0;     // quarter notes
        double barStart = 0.0; // the bar it belongs to
        int indexInBar = 0;    // sixteenths from the bar line
    };

    bool takeEvent(std::int32_t sample, SequencerEvent& event);
    bool nextScheduled(std::int32_t sample, SequencerEvent& event);
    // Where the next event lies in this block (0 for one that is due at once,
    // kNever for none), after every change of the schedule.
    void refreshDue();
    void stopSounding();
    // The bar and step geometry of the current block.
    double stepTime(double barStart, int index) const;
    int stepsPerBar() const;
    GridStep firstStepFrom(double time, bool inclusive) const;
    GridStep stepAfter(const GridStep& step) const;
    double stepEnd(const GridStep& step) const;
    // The pattern that plays at `step`, and the step of it.
    int patternAt(const GridStep& step) const;
    const SequencerStep& patternStep(const GridStep& step, int& indexInPattern) const;
    std::int32_t offsetOf(double time) const;
    // Plays the step at `next_`; false when it made no event.
    bool playStep(SequencerEvent& event);
    void holdOrRelease(const GridStep& step, const SequencerStep& content);
    SequencerEvent noteOff(std::int32_t offset) const;

    PatternBank bank_{};
    double sampleRate_ = 48000.0;

    // Controls
    bool on_ = false;
    bool wasOn_ = false;
    int requestedPattern_ = 0;
    int activePattern_ = 0;
    double swingDelay_ = 0.0; // quarter notes the even sixteenths come late

    static constexpr std::int32_t kNever = 0x7FFFFFFF;

    // The block
    std::int32_t nextDue_ = kNever;
    bool running_ = false; // on, playing and locked to a usable position
    std::int32_t blockSamples_ = 0;
    double blockStart_ = 0.0;        // quarter notes at sample 0
    double quartersPerSample_ = 0.0; // of this block
    double barStart_ = 0.0;          // the host's bar line for this block
    double barLength_ = 4.0;         // quarter notes
    double expectedNextStart_ = 0.0; // where the next block should start if nothing jumps
    bool haveExpected_ = false;

    // The schedule
    GridStep next_{};
    double lastStepTime_ = 0.0;
    bool haveLastStep_ = false;
    bool releasePending_ = false;
    double releaseTime_ = 0.0;
    bool endAtOnce_ = false; // the sounding note ends at offset 0 of this block
    bool haveFollower_ = false;
    SequencerEvent follower_{}; // a second event at the same offset (the slid-from note's end)

    // The note sounding from the sequencer
    bool sounding_ = false;
    std::int32_t soundingPitch_ = 0;
    std::int32_t soundingId_ = -1;
    std::int32_t nextNoteId_ = 0;
    int playingStep_ = -1;

    // Host keys
    std::array<std::uint32_t, 128> keyStamps_{}; // 0: up; else the order pressed
    std::uint32_t keyCounter_ = 0;
    std::array<std::int32_t, 128> passedIds_{}; // the id of a key the engine plays, or kNotPassed
    int passedScan_ = 128;                      // the next passed key to end, 128 when none
};

} // namespace zorvane
