#pragma once

#include "tools/render/midi_file.h"

#include <vector>

namespace zorvane::render {

// A channel event placed in seconds.
struct TimedEvent {
    double seconds = 0.0;
    MidiEvent::Type type = MidiEvent::Type::NoteOn;
    int channel = 0;
    int data1 = 0;
    int data2 = 0;
};

// A constant tempo from `startSeconds` on.
struct TempoSegment {
    double startSeconds = 0.0;
    double startQuarters = 0.0;
    double bpm = 120.0;
};

// What the renderer plays: events in time order, the tempo map as the host's
// transport reports it, and where the music ends.
struct Timeline {
    std::vector<TimedEvent> events;
    std::vector<TempoSegment> tempo{TempoSegment{}}; // never empty; the first starts at 0
    double endSeconds = 0.0;

    double tempoAt(double seconds) const;
    double quartersAt(double seconds) const;
    // Drops what starts at or after `seconds` and ends every note still held
    // there, so no note hangs past the music.
    void cutAt(double seconds);
};

// The file's events and tempo map; `tempoOverride` (BPM, > 0) replaces the map.
Timeline timelineFromMidi(const MidiSequence& sequence, double tempoOverride = 0.0);

// The demo: a two-bar, 16-steps-per-bar acid line with rests, accents (high
// velocities) and slides (a note held into the next one), repeated for
// `lengthSeconds` at `bpm`.
Timeline acidLineTimeline(double bpm, double lengthSeconds);
// No notes at all, `lengthSeconds` at `bpm`: the host's transport for a pattern
// that the plug-in's own sequencer plays.
Timeline silentTimeline(double bpm, double lengthSeconds);
// Eight bars of 4/4 at `bpm`: the demo's default length.
double defaultDemoSeconds(double bpm);

} // namespace zorvane::render
