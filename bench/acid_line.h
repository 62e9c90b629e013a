#pragma once

#include "engine/synth_engine.h"

#include <cstdint>

namespace zorvane::bench {

inline constexpr double kBenchRate = 48000.0;
inline constexpr int kBenchSamples = 480000; // 10 s

// A 16-step line with accents, rests and slides. Calls sink.noteOn(pitch,
// velocity) and sink.noteOff(pitch) for the events due at sample n, in order;
// n is the running sample index.
template <class Sink> void acidLineEvents(int n, Sink&& sink) {
    static constexpr int kPitches[16] = {36, 48, 36, 39, 0, 41, 36, 43, 48, 0, 36, 46, 39, 36, 0, 43};
    const int step = 5538; // sixteenths at 130 BPM
    const int i = n / step;
    const int at = n % step;
    const int pitch = kPitches[i % 16];
    const bool slide = i % 5 == 2;
    if (at == 0 && pitch) sink.noteOn(pitch, i % 4 == 0 ? 1.0 : 0.6);
    if (at == step / 2 && pitch && !slide) sink.noteOff(pitch);
    if (at == 0 && i > 0) {
        const int prev = kPitches[(i - 1) % 16];
        if (prev && (i - 1) % 5 == 2) sink.noteOff(prev);
    }
}

// Plays the line into the engine: call once per sample with the running index.
inline void playAcidLine(SynthEngine& e, int n) {
    struct {
        SynthEngine& e;
        void noteOn(int pitch, double velocity) { e.noteOn(pitch, velocity, -1); }
        void noteOff(int pitch) { e.noteOff(pitch, -1); }
    } sink{e};
    acidLineEvents(n, sink);
}

} // namespace zorvane::bench
