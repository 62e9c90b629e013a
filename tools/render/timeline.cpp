#include "tools/render/timeline.h"

#include "tools/render/acid_line.h"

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

Timeline silentTimeline(double bpm, double lengthSeconds) {
    Timeline t;
    t.tempo = {TempoSegment{0.0, 0.0, bpm}};
    t.endSeconds = lengthSeconds;
    return t;
}

Timeline acidLineTimeline(double bpm, double lengthSeconds) {
    Timeline t;
    t.tempo = {TempoSegment{0.0, 0.0, bpm}};
    const double step = 60.0 / bpm / 4.0; // sixteenth notes
    const auto steps = static_cast<long>(std::ceil(lengthSeconds / step));
    for (long i = 0; i < steps; ++i) {
        const AcidNote n = acidNoteAt(i);
        if (n.note == 0) continue;
        const double start = static_cast<double>(i) * step;
        t.events.push_back({start, MidiEvent::Type::NoteOn, 0, n.note, n.velocity});
        t.events.push_back({start + n.lengthSteps * step, MidiEvent::Type::NoteOff, 0, n.note, 0});
    }
    std::stable_sort(t.events.begin(), t.events.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.seconds < b.seconds; });
    t.cutAt(lengthSeconds);
    return t;
}

} // namespace zorvane::render
