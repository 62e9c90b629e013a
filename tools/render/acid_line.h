#pragma once

// The demo line zorvane-render plays when it has no MIDI file. The engine
// benchmarks and the whole-engine tests play the same line on a sample clock,
// so a cost or a property measured there is measured on what users hear first.

#include <array>
#include <cmath>
#include <cstddef>

namespace zorvane::render {

struct AcidStep {
    int note; // MIDI key; 0 = rest
    bool accent;
    bool slide; // held into the next step
};

// Two bars of sixteenths in A minor around A1..A2, with octave jumps, accents and slides.
inline constexpr std::array<AcidStep, 32> kAcidLine{{
    {33, true, false},  {33, false, false}, {0, false, false},  {45, false, true},  {33, false, false},
    {36, false, false}, {0, false, false},  {33, true, false},  {38, false, true},  {40, false, false},
    {33, false, false}, {0, false, false},  {45, true, false},  {43, false, true},  {41, false, false},
    {36, false, false}, {33, true, false},  {0, false, false},  {33, false, false}, {48, true, false},
    {33, false, true},  {35, false, true},  {36, false, false}, {0, false, false},  {40, false, false},
    {33, true, false},  {0, false, false},  {45, false, true},  {43, false, false}, {40, true, false},
    {38, false, true},  {36, false, false},
}};
inline constexpr int kAcidNormalVelocity = 80;   // 0.63: below the accent threshold
inline constexpr int kAcidAccentVelocity = 120;  // 0.94
inline constexpr double kAcidGate = 0.5;         // of a step, for notes that do not slide
inline constexpr double kAcidSlideOverlap = 0.1; // of a step past the next note's start

// What step `step` of the endlessly repeated line plays.
struct AcidNote {
    int note;           // MIDI key; 0 = rest
    int velocity;       // MIDI velocity
    double lengthSteps; // how long the key is held, in steps
};

constexpr AcidNote acidNoteAt(long step) {
    const AcidStep& s = kAcidLine[static_cast<std::size_t>(step) % kAcidLine.size()];
    return {s.note, s.accent ? kAcidAccentVelocity : kAcidNormalVelocity,
            s.slide ? 1.0 + kAcidSlideOverlap : kAcidGate};
}

static_assert(kAcidGate < 1.0 && 1.0 + kAcidSlideOverlap < 2.0, "acidLineEvents looks one step back for note ends");

// The line on a clock of `stepSamples` samples a step: calls
// sink.noteOn(key, midiVelocity) and sink.noteOff(key) for the events that fall
// on sample `n` (n >= 0), in the order they happen. Calling it for n = 0, 1, 2, ...
// plays the line; no note is ever left hanging past its length.
template <class Sink> void acidLineEvents(long n, long stepSamples, Sink&& sink) {
    const long step = n / stepSamples;
    const long at = n % stepSamples;
    const AcidNote now = acidNoteAt(step);
    if (at == 0 && now.note) sink.noteOn(now.note, now.velocity);
    // A note held for at most two steps ends in its own step or in the next.
    for (long from = step > 0 ? step - 1 : 0; from <= step; ++from) {
        const AcidNote held = acidNoteAt(from);
        const long end = from * stepSamples + std::lround(held.lengthSteps * static_cast<double>(stepSamples));
        if (held.note && end == n) sink.noteOff(held.note);
    }
}

} // namespace zorvane::render
