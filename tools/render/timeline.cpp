#include "tools/render/timeline.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zorvane::render {

namespace {

const TempoSegment& segmentAt(const std::vector<TempoSegment>& map, double seconds) {
    auto it = std::upper_bound(map.begin(), map.end(), seconds,
                               [](double s, const TempoSegment& seg) { return s < seg.startSeconds; });
    return it == map.begin() ? map.front() : *(it - 1);
}

struct Step {
    int note; // MIDI key; 0 = rest
    bool accent;
    bool slide; // held into the next step
};

// Two bars in A minor around A1..A2, with octave jumps, accents and slides.
constexpr std::array<Step, 32> kAcidLine{{
    {33, true, false},  {33, false, false}, {0, false, false},  {45, false, true},  {33, false, false},
    {36, false, false}, {0, false, false},  {33, true, false},  {38, false, true},  {40, false, false},
    {33, false, false}, {0, false, false},  {45, true, false},  {43, false, true},  {41, false, false},
    {36, false, false}, {33, true, false},  {0, false, false},  {33, false, false}, {48, true, false},
    {33, false, true},  {35, false, true},  {36, false, false}, {0, false, false},  {40, false, false},
    {33, true, false},  {0, false, false},  {45, false, true},  {43, false, false}, {40, true, false},
    {38, false, true},  {36, false, false},
}};
constexpr int kNormalVelocity = 80;   // 0.63: below the accent threshold
constexpr int kAccentVelocity = 120;  // 0.94
constexpr double kGate = 0.5;         // of a step, for notes that do not slide
constexpr double kSlideOverlap = 0.1; // of a step past the next note's start

} // namespace

double Timeline::tempoAt(double seconds) const { return segmentAt(tempo, seconds).bpm; }

double Timeline::quartersAt(double seconds) const {
    const TempoSegment& seg = segmentAt(tempo, seconds);
    return seg.startQuarters + (seconds - seg.startSeconds) * seg.bpm / 60.0;
}

void Timeline::cutAt(double seconds) {
    std::vector<TimedEvent> kept;
    kept.reserve(events.size());
    std::array<int, 16 * 128> held{}; // note-ons without their note-off, per channel and key
    for (const TimedEvent& e : events) {
        if (e.seconds >= seconds) break;
        const int slot = e.channel * 128 + e.data1;
        if (e.type == MidiEvent::Type::NoteOn)
            ++held[static_cast<size_t>(slot)];
        else if (e.type == MidiEvent::Type::NoteOff && held[static_cast<size_t>(slot)] > 0)
            --held[static_cast<size_t>(slot)];
        kept.push_back(e);
    }
    for (int slot = 0; slot < 16 * 128; ++slot)
        for (int n = 0; n < held[static_cast<size_t>(slot)]; ++n)
            kept.push_back({seconds, MidiEvent::Type::NoteOff, slot / 128, slot % 128, 0});
    events = std::move(kept);
    endSeconds = seconds;
}

Timeline timelineFromMidi(const MidiSequence& seq, double tempoOverride) {
    Timeline t;
    t.tempo = {TempoSegment{0.0, 0.0, tempoOverride > 0.0 ? tempoOverride : 120.0}};

    // Ticks to seconds, and tempo segments, with one pass over events and tempo changes.
    auto tickSeconds = [&](std::uint64_t tick, std::uint64_t baseTick, double baseSeconds, std::uint32_t us) {
        if (seq.ticksPerQuarter == 0)
            return static_cast<double>(tick) / (static_cast<double>(seq.smpteFramesPerSecond) * seq.ticksPerFrame);
        double perQuarter = tempoOverride > 0.0 ? 60.0 / tempoOverride : us / 1e6;
        return baseSeconds + static_cast<double>(tick - baseTick) * perQuarter / seq.ticksPerQuarter;
    };
    std::uint64_t baseTick = 0;
    double baseSeconds = 0.0;
    std::uint32_t us = 500000;
    size_t nextTempo = 0;
    auto applyTemposUpTo = [&](std::uint64_t tick) {
        while (nextTempo < seq.tempos.size() && seq.tempos[nextTempo].tick <= tick) {
            const TempoChange& c = seq.tempos[nextTempo++];
            baseSeconds = tickSeconds(c.tick, baseTick, baseSeconds, us);
            baseTick = c.tick;
            us = c.microsecondsPerQuarter;
            if (tempoOverride > 0.0) continue;
            const double bpm = 60e6 / us;
            TempoSegment& last = t.tempo.back();
            const double quarters = last.startQuarters + (baseSeconds - last.startSeconds) * last.bpm / 60.0;
            if (baseSeconds <= last.startSeconds)
                last.bpm = bpm; // a change at the same time replaces the previous one
            else
                t.tempo.push_back(TempoSegment{baseSeconds, quarters, bpm});
        }
    };
    t.events.reserve(seq.events.size());
    for (const MidiEvent& e : seq.events) {
        applyTemposUpTo(e.tick);
        t.events.push_back({tickSeconds(e.tick, baseTick, baseSeconds, us), e.type, e.channel, e.data1, e.data2});
    }
    applyTemposUpTo(seq.endTick);
    t.endSeconds = tickSeconds(seq.endTick, baseTick, baseSeconds, us);
    if (!t.events.empty()) t.endSeconds = std::max(t.endSeconds, t.events.back().seconds);
    return t;
}

double defaultDemoSeconds(double bpm) { return 8.0 * 4.0 * 60.0 / bpm; }

Timeline acidLineTimeline(double bpm, double lengthSeconds) {
    Timeline t;
    t.tempo = {TempoSegment{0.0, 0.0, bpm}};
    const double step = 60.0 / bpm / 4.0; // sixteenth notes
    const auto steps = static_cast<long>(std::ceil(lengthSeconds / step));
    for (long i = 0; i < steps; ++i) {
        const Step& s = kAcidLine[static_cast<size_t>(i) % kAcidLine.size()];
        if (s.note == 0) continue;
        const double start = static_cast<double>(i) * step;
        const double length = s.slide ? (1.0 + kSlideOverlap) * step : kGate * step;
        t.events.push_back({start, MidiEvent::Type::NoteOn, 0, s.note, s.accent ? kAccentVelocity : kNormalVelocity});
        t.events.push_back({start + length, MidiEvent::Type::NoteOff, 0, s.note, 0});
    }
    std::stable_sort(t.events.begin(), t.events.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.seconds < b.seconds; });
    t.cutAt(lengthSeconds);
    return t;
}

} // namespace zorvane::render
