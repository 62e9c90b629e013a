#pragma once

#include "engine/processor.h"
#include "host/event_list.h"
#include "host/parameter_changes.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorvane::test {

// A processor set up the way a host does it, with one stereo output of 32-bit
// (or 64-bit) buffers, the host's parameter changes and events, and a
// transport context. Without `setUp` it is only initialised, as a careless
// host may leave it.
struct ProcessorRig {
    // Every parameter with room to spare for foreign IDs; a point every 64
    // samples of the largest block.
    static constexpr int kParamQueues = 128;
    static constexpr int kPointsPerQueue = 128;
    static constexpr int kEvents = 1024;

    Steinberg::IPtr<Processor> processor{new Processor, false};
    std::vector<float> left32, right32;
    std::vector<double> left64, right64;
    float* channels32[2]{};
    double* channels64[2]{};
    Steinberg::Vst::AudioBusBuffers bus{};
    Steinberg::Vst::ProcessContext context{};
    host::ParameterChanges params{kParamQueues, kPointsPerQueue};
    host::EventList events{kEvents};
    bool withContext = false;
    // Where the processor's output parameter changes go; none when null.
    host::ParameterChanges* outputParams = nullptr;

    explicit ProcessorRig(double rate = 48000.0, Steinberg::int32 sampleSize = Steinberg::Vst::kSample32,
                          Steinberg::int32 maxBlock = 8192, bool setUp = true) {
        processor->initialize(nullptr);
        if (setUp) {
            Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, sampleSize, maxBlock, rate};
            processor->setupProcessing(setup);
            processor->setActive(true);
            processor->setProcessing(true);
        }
        left32.resize(maxBlock);
        right32.resize(maxBlock);
        left64.resize(maxBlock);
        right64.resize(maxBlock);
        channels32[0] = left32.data();
        channels32[1] = right32.data();
        channels64[0] = left64.data();
        channels64[1] = right64.data();
        bus.numChannels = 2;
        bus.channelBuffers32 = channels32;
        this->sampleSize = sampleSize;
        if (sampleSize == Steinberg::Vst::kSample64) bus.channelBuffers64 = channels64;
        context.sampleRate = rate;
    }

    void transport(bool playing, double tempo = 120.0, double position = 0.0,
                   Steinberg::uint32 extra = Steinberg::Vst::ProcessContext::kTempoValid |
                                             Steinberg::Vst::ProcessContext::kProjectTimeMusicValid) {
        withContext = true;
        context.state =
            extra | (playing ? static_cast<Steinberg::uint32>(Steinberg::Vst::ProcessContext::kPlaying) : 0u);
        context.tempo = tempo;
        context.projectTimeMusic = position;
    }

    // What the next process call delivers. A point or event the host's lists
    // have no room for fails the test rather than going missing.
    void param(Steinberg::Vst::ParamID id, Steinberg::int32 offset, double value) {
        EXPECT_TRUE(params.add(id, offset, value)) << "parameter " << id << " at " << offset;
    }
    void noteOn(Steinberg::int32 offset, Steinberg::int16 pitch, float velocity, Steinberg::int32 noteId = -1,
                Steinberg::int16 channel = 0) {
        EXPECT_TRUE(events.addNoteOn(offset, pitch, velocity, noteId, channel)) << "note-on at " << offset;
    }
    void noteOff(Steinberg::int32 offset, Steinberg::int16 pitch) {
        EXPECT_TRUE(events.addNoteOff(offset, pitch)) << "note-off at " << offset;
    }

    Steinberg::tresult process(Steinberg::int32 samples) {
        Steinberg::Vst::ProcessData data;
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = sampleSize;
        data.numSamples = samples;
        data.numOutputs = 1;
        data.outputs = &bus;
        bus.silenceFlags = ~0ull;
        data.inputParameterChanges = &params;
        data.inputEvents = &events;
        data.processContext = withContext ? &context : nullptr;
        data.outputParameterChanges = outputParams;
        const Steinberg::tresult r = processor->process(data);
        params.clear();
        events.clear();
        return r;
    }

    const SynthEngine& engine() const { return processor->synthEngine(); }
    Steinberg::int32 sampleSize = Steinberg::Vst::kSample32;
};

} // namespace zorvane::test
