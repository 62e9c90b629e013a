#pragma once

#include "engine/processor.h"
#include "support/process_fixtures.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <vector>

namespace zorvane::test {

// A processor set up the way a host does it, with one stereo output of 32-bit
// (or 64-bit) buffers, parameter changes, events and a transport context.
struct ProcessorRig {
    Steinberg::IPtr<Processor> processor{new Processor, false};
    std::vector<float> left32, right32;
    std::vector<double> left64, right64;
    float* channels32[2]{};
    double* channels64[2]{};
    Steinberg::Vst::AudioBusBuffers bus{};
    Steinberg::Vst::ProcessContext context{};
    ParamChanges params;
    EventList events;
    bool withContext = false;

    explicit ProcessorRig(double rate = 48000.0, Steinberg::int32 sampleSize = Steinberg::Vst::kSample32,
                          Steinberg::int32 maxBlock = 8192) {
        processor->initialize(nullptr);
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, sampleSize, maxBlock, rate};
        processor->setupProcessing(setup);
        processor->setActive(true);
        processor->setProcessing(true);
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
        const Steinberg::tresult r = processor->process(data);
        params.clear();
        events.clear();
        return r;
    }

    const SynthEngine& engine() const { return processor->synthEngine(); }
    Steinberg::int32 sampleSize = Steinberg::Vst::kSample32;
};

} // namespace zorvane::test
