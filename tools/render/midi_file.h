#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zorvane::render {

// One channel message of a Standard MIDI File, on the merged timeline.
struct MidiEvent {
    enum class Type { NoteOn, NoteOff, ControlChange, PitchBend };
    std::uint64_t tick = 0;
    Type type = Type::NoteOn;
    int channel = 0; // 0..15
    int data1 = 0;   // key or controller number
    int data2 = 0;   // velocity or controller value; pitch bend: 0..16383, 8192 = centre
    int track = 0;
};

struct TempoChange {
    std::uint64_t tick = 0;
    std::uint32_t microsecondsPerQuarter = 500000;
};

// What the renderer needs from a file: channel events of every track merged in
// time order (ties keep track order, then file order), the tempo map, and
// the time base.
struct MidiSequence {
    int format = 0;
    int trackCount = 0;
    // Ticks per quarter note; with an SMPTE time base, ticks per second is
    // smpteFramesPerSecond * ticksPerFrame and this is 0.
    int ticksPerQuarter = 480;
    int smpteFramesPerSecond = 0;
    int ticksPerFrame = 0;
    std::vector<MidiEvent> events;
    std::vector<TempoChange> tempos; // sorted by tick; empty means 120 BPM throughout
    std::uint64_t endTick = 0;       // the latest end-of-track or event

    // Time of a tick through the tempo map (or the SMPTE time base).
    double secondsAt(std::uint64_t tick) const;
};

// Parses a Standard MIDI File image (formats 0 and 1). Running status, note-on
// with velocity 0 as note-off, sysex and meta events (tempo, end of track) are
// understood; unknown chunks are skipped. Damaged input gives false and a
// one-sentence reason in `error`; `out` is then left unchanged.
bool parseMidiFile(std::span<const std::uint8_t> bytes, MidiSequence& out, std::string& error);
// Reads and parses a file of at most 64 MiB.
bool readMidiFile(const std::string& path, MidiSequence& out, std::string& error);

} // namespace zorvane::render
