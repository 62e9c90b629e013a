// What the host's block size costs: the processor renders the same line in
// blocks of 512 and of 1 sample in the same iterations.
#include "acid_line.h"
#include "engine/processor.h"
#include "host/event_list.h"
#include "host/parameter_changes.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace zorvane::bench {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using Clock = std::chrono::steady_clock;

// A processor set up as a host does, fed the acid line as events and a playing
// transport at 130 BPM, rendering into 32-bit buffers.
class ProcessorDriver {
public:
    ProcessorDriver() {
        processor->initialize(nullptr);
        ProcessSetup setup{kRealtime, kSample32, kMaxBlock, kBenchRate};
        processor->setupProcessing(setup);
        processor->setActive(true);
        processor->setProcessing(true);
        channels[0] = left.data();
        channels[1] = right.data();
        bus.numChannels = 2;
        bus.channelBuffers32 = channels;
        context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid;
        context.tempo = 130.0;
        context.sampleRate = kBenchRate;
    }

    // Renders `samples` in blocks of `block`; returns the sum of the left output.
    double render(int samples, int block) {
        double sum = 0.0;
        for (int done = 0; done < samples; done += block) {
            events.clear();
            struct {
                host::EventList& list;
                int offset;
                void noteOn(int pitch, double velocity) {
                    list.addNoteOn(offset, static_cast<int16>(pitch), static_cast<float>(velocity));
                }
                void noteOff(int pitch) { list.addNoteOff(offset, static_cast<int16>(pitch)); }
            } sink{events, 0};
            for (sink.offset = 0; sink.offset < block; ++sink.offset)
                acidLineEvents((position + sink.offset) % kBenchSamples, sink);
            context.projectTimeMusic = position / kBenchRate * (130.0 / 60.0);
            ProcessData data;
            data.processMode = kRealtime;
            data.symbolicSampleSize = kSample32;
            data.numSamples = block;
            data.numOutputs = 1;
            data.outputs = &bus;
            data.inputParameterChanges = &params;
            data.inputEvents = &events;
            data.processContext = &context;
            processor->process(data);
            sum += left[0];
            position += block;
        }
        return sum;
    }

private:
    static constexpr int kMaxBlock = 512;
    IPtr<Processor> processor{new Processor, false};
    std::vector<float> left = std::vector<float>(kMaxBlock), right = std::vector<float>(kMaxBlock);
    float* channels[2]{};
    AudioBusBuffers bus{};
    ProcessContext context{};
    host::ParameterChanges params{1, 1}; // stays empty
    host::EventList events{64};          // a block of 512 holds at most three of the line's events
    int position = 0;
};

void BM_ProcessorBlockSize(benchmark::State& state) {
    ProcessorDriver large, single;
    double largeSeconds = 0.0, singleSeconds = 0.0, samples = 0.0, sink = 0.0;
    // The two alternate in slices (0.1 s of audio in whole blocks of 512), so that a
    // busy machine's swings of clock rate and load fall on both alike.
    constexpr int kSlice = 9 * 512;
    for (auto _ : state) {
        for (int slice = 0; slice < kBenchSamples / kSlice; ++slice) {
            const auto t0 = Clock::now();
            sink += large.render(kSlice, 512);
            const auto t1 = Clock::now();
            sink += single.render(kSlice, 1);
            const auto t2 = Clock::now();
            largeSeconds += std::chrono::duration<double>(t1 - t0).count();
            singleSeconds += std::chrono::duration<double>(t2 - t1).count();
        }
        samples += kBenchSamples / kSlice * kSlice;
    }
    benchmark::DoNotOptimize(sink);
    state.counters["ns_per_sample"] = largeSeconds / samples * 1e9;
    state.counters["block1_ns_per_sample"] = singleSeconds / samples * 1e9;
    state.counters["block1_ratio"] = singleSeconds / largeSeconds;
}
BENCHMARK(BM_ProcessorBlockSize)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
} // namespace zorvane::bench
