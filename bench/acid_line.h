#pragma once

#include "engine/synth_engine.h"
#include "tools/render/acid_line.h"

namespace zorvane::bench {

inline constexpr double kBenchRate = 48000.0;
inline constexpr int kBenchSamples = 480000;    // 10 s
inline constexpr long kBenchStepSamples = 5538; // sixteenths at 130 BPM

// The render tool's demo line at 130 BPM. Calls sink.noteOn(pitch, velocity)
// (velocity 0..1) and sink.noteOff(pitch) for the events due at sample n, in
// order; n is the running sample index.
template <class Sink> void acidLineEvents(int n, Sink&& sink) {
    struct {
        Sink& sink;
        void noteOn(int pitch, int velocity) { sink.noteOn(pitch, velocity / 127.0); }
        void noteOff(int pitch) { sink.noteOff(pitch); }
    } midi{sink};
    render::acidLineEvents(n, kBenchStepSamples, midi);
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
