// The engine's cost per sample, as a real-time factor and against a floor made
// of exactly the transcendental calls the voice needs per sample.
#include "acid_line.h"
#include "effects/dsp_math.h"
#include "support/sounds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace zorvane::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Two things timed against each other alternate in slices this long (0.1 s of
// audio), so that a busy machine's slow swings of clock rate and load fall on
// both alike and the ratio of their times holds still.
constexpr int kSliceSamples = 4800;

double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// One tan and two exp2 per sample; per sub-step a sin, a tanh and a sqrt, each
// the same function the voice calls (the ladder's tanh is tanhFast). The
// arguments sweep the ranges the voice feeds them (the cost depends on the
// argument), and each call depends on the previous result so none is skipped.
double transcendentalFloor(int samples, double seed) {
    double acc = seed;
    double phase = 0.0;
    for (int i = 0; i < samples; ++i) {
        phase += 0.0123;
        if (phase >= 1.0) phase -= 1.0;
        const double wobble = acc * 1e-300;             // 0 in value, a dependency for the compiler
        acc += std::tan(0.02 + 1.2 * phase + wobble);   // corner prewarp
        acc += std::exp2(-4.0 + 8.0 * phase + wobble);  // pitch
        acc += std::exp2(6.0 * (1.0 - phase) + wobble); // cutoff sweep
        for (int s = 0; s < 2; ++s) {
            const double p = phase + 0.5 * s + wobble;
            acc += std::sin(6.283185307179586 * p);       // sub oscillator
            acc += tanhFast(-4.0 + 8.0 * p);              // ladder input (the voice's own tanh)
            acc += std::sqrt(1.0 + 7.0 * phase + wobble); // drive scaling
        }
    }
    return acc;
}

void setRealtimeCounters(benchmark::State& state, double seconds, double samples) {
    const double perSample = seconds / samples;
    state.counters["ns_per_sample"] = perSample * 1e9;
    state.counters["realtime_factor"] = (samples / kBenchRate) / seconds;
}

// Which samples of the benchmark's span have acid-line events. Working that out
// costs the line 64-bit divisions and two lround calls at every sample, about a
// sixth of a timed loop of the voice; a loop that measures the voice alone
// looks it up here and plays the line only where it has something to play.
std::vector<char> acidLineEventSamples() {
    std::vector<char> due(kBenchSamples, 0);
    for (int n = 0; n < kBenchSamples; ++n) {
        struct {
            char& due;
            void noteOn(int, double) { due = 1; }
            void noteOff(int) { due = 1; }
        } mark{due[static_cast<std::size_t>(n)]};
        acidLineEvents(n, mark);
    }
    return due;
}

// Renders samples [from, to) of the line as a host would, in blocks of at most
// 512 split at the line's events; returns the sum of the left channel.
double renderLine(SynthEngine& e, int from, int to, const std::vector<char>& due) {
    constexpr int kBlock = 512;
    double left[kBlock], right[kBlock];
    double sum = 0.0;
    for (int n = from; n < to;) {
        if (due[static_cast<std::size_t>(n % kBenchSamples)]) playAcidLine(e, n);
        int end = std::min(to, n + kBlock);
        for (int k = n + 1; k < end; ++k)
            if (due[static_cast<std::size_t>(k % kBenchSamples)]) {
                end = k;
                break;
            }
        e.render(left, right, static_cast<std::size_t>(end - n));
        for (int k = 0; k < end - n; ++k)
            sum += left[k];
        n = end;
    }
    return sum;
}

void renderAcidLine(benchmark::State& state, std::initializer_list<test::PlainSetting> sound) {
    auto e = std::make_unique<SynthEngine>();
    e->prepare(kBenchRate);
    for (const auto& [id, plain] : sound)
        e->setParameter(index(id), plainToNormalized(id, plain));
    e->reset();
    const std::vector<char> due = acidLineEventSamples();
    double seconds = 0.0, samples = 0.0, sink = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        sink += renderLine(*e, 0, kBenchSamples, due);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        samples += kBenchSamples;
    }
    benchmark::DoNotOptimize(sink);
    setRealtimeCounters(state, seconds, samples);
}
void BM_EngineDefaultSound(benchmark::State& state) { renderAcidLine(state, {}); }
BENCHMARK(BM_EngineDefaultSound)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EngineEverythingEngaged(benchmark::State& state) { renderAcidLine(state, test::kEverythingEngaged); }
BENCHMARK(BM_EngineEverythingEngaged)->Unit(benchmark::kMillisecond)->UseRealTime();

// An engine that played the default sound and then rendered long enough for
// every tail to die away, timed against an engine playing the line in the same
// iterations: idle_ratio is what a silent instance costs next to a playing one.
void BM_EngineIdle(benchmark::State& state) {
    auto idle = std::make_unique<SynthEngine>();
    auto playing = std::make_unique<SynthEngine>();
    idle->prepare(kBenchRate);
    playing->prepare(kBenchRate);
    const std::vector<char> due = acidLineEventSamples();
    const std::vector<char> none(due.size(), 0);
    double sink = renderLine(*idle, 0, 4 * static_cast<int>(kBenchRate), due);
    idle->setParameter(index(ParamId::AllNotesOff), 0.0);
    sink += renderLine(*idle, 0, 60 * static_cast<int>(kBenchRate), none);

    double idleSeconds = 0.0, playingSeconds = 0.0, samples = 0.0;
    for (auto _ : state) {
        for (int start = 0; start < kBenchSamples; start += kSliceSamples) {
            const auto t0 = Clock::now();
            sink += renderLine(*idle, start, start + kSliceSamples, none);
            const auto t1 = Clock::now();
            sink += renderLine(*playing, start, start + kSliceSamples, due);
            const auto t2 = Clock::now();
            idleSeconds += seconds(t0, t1);
            playingSeconds += seconds(t1, t2);
        }
        samples += kBenchSamples;
    }
    benchmark::DoNotOptimize(sink);
    setRealtimeCounters(state, idleSeconds, samples);
    state.counters["playing_ns_per_sample"] = playingSeconds / samples * 1e9;
    state.counters["idle_ratio"] = idleSeconds / playingSeconds;
}
BENCHMARK(BM_EngineIdle)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The voice alone (control schedule, smoothing, oscillators, ladder, decimator,
// envelopes, and the note calls), timed against the floor in the same iterations.
void BM_VoiceAgainstFloor(benchmark::State& state) {
    auto e = std::make_unique<SynthEngine>();
    e->prepare(kBenchRate);
    const std::vector<char> due = acidLineEventSamples();
    double voiceSeconds = 0.0, floorSeconds = 0.0, samples = 0.0, sink = 0.0;
    for (auto _ : state) {
        for (int start = 0; start < kBenchSamples; start += kSliceSamples) {
            const auto t0 = Clock::now();
            for (int n = start; n < start + kSliceSamples; ++n) {
                if (due[static_cast<std::size_t>(n)]) playAcidLine(*e, n);
                sink += e->renderVoiceSample();
            }
            const auto t1 = Clock::now();
            sink += transcendentalFloor(kSliceSamples, sink * 1e-30 + 0.1);
            const auto t2 = Clock::now();
            voiceSeconds += seconds(t0, t1);
            floorSeconds += seconds(t1, t2);
        }
        samples += kBenchSamples;
    }
    benchmark::DoNotOptimize(sink);
    setRealtimeCounters(state, voiceSeconds, samples);
    state.counters["floor_ns_per_sample"] = floorSeconds / samples * 1e9;
    state.counters["floor_ratio"] = voiceSeconds / floorSeconds;
}
BENCHMARK(BM_VoiceAgainstFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TranscendentalFloor(benchmark::State& state) {
    double sink = 0.0, seconds = 0.0, samples = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        sink += transcendentalFloor(kBenchSamples, 0.1 + sink * 1e-30);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        samples += kBenchSamples;
    }
    benchmark::DoNotOptimize(sink);
    setRealtimeCounters(state, seconds, samples);
}
BENCHMARK(BM_TranscendentalFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace zorvane::bench
