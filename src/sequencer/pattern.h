#pragma once

#include <array>
#include <cstdint>

namespace zorvane {

// What a step does when the sequencer reaches it.
enum class StepKind : std::uint8_t {
    Note = 0, // a new note (or, after a slide, the next note of the glide)
    Tie = 1,  // the previous note keeps sounding through this step
    Rest = 2, // nothing sounds
};

struct SequencerStep {
    std::uint8_t note = 0;  // 0..11, C..B
    std::int8_t octave = 0; // -1 down, 0 none, +1 up, around the pattern's base octave
    StepKind kind = StepKind::Rest;
    bool accent = false; // played at full velocity, so the voice's accent acts
    bool slide = false;  // held into the next note, which the voice then glides to

    friend bool operator==(const SequencerStep&, const SequencerStep&) = default;
};

inline constexpr int kPatternCount = 8;
inline constexpr int kMaxPatternSteps = 16;
inline constexpr int kMinBaseOctave = 0;
inline constexpr int kMaxBaseOctave = 7;

// Octave numbers as the render tool and the editor write notes: C3 is MIDI note 48,
// so a pattern's C in octave n is note 12 * (n + 1).
inline constexpr int kOctaveNumberOfNoteZero = -1;
// The key that plays a pattern untransposed while the sequencer runs.
inline constexpr int kUntransposedKey = 48; // C3

struct Pattern {
    std::uint8_t length = 16;   // 1..16 steps
    std::int8_t baseOctave = 2; // the octave of the pattern's C, C2 = note 36
    std::array<SequencerStep, kMaxPatternSteps> steps{};

    friend bool operator==(const Pattern&, const Pattern&) = default;
};

using PatternBank = std::array<Pattern, kPatternCount>;

// The MIDI note of a step before transposition.
constexpr int stepPitch(const Pattern& pattern, const SequencerStep& step) {
    return 12 * (pattern.baseOctave - kOctaveNumberOfNoteZero) + 12 * step.octave + step.note;
}

// True when every field lies in its range: lengths 1..16, base octaves 0..7, notes 0..11,
// octave shifts -1..+1 and known step kinds (a bank read from outside is checked with this).
bool isValidPattern(const Pattern& pattern);

} // namespace zorvane
