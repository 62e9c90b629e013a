#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <vector>

namespace zorvane::host {

// What the host knows about its transport for one block.
struct Transport {
    double sampleRate = 48000.0;
    double tempo = 120.0;          // beats per minute
    double projectTimeMusic = 0.0; // quarter notes at the block's first sample
    Steinberg::int64 projectTimeSamples = 0;
    bool playing = true;
    bool tempoValid = true;
    bool positionValid = true;
    Steinberg::int32 timeSigNumerator = 4;
    Steinberg::int32 timeSigDenominator = 4;

    // Moves the position on by `samples` at the current tempo.
    void advance(Steinberg::int32 samples);
};

// Fills a ProcessContext from a transport (state flags included).
void fillProcessContext(const Transport& transport, Steinberg::Vst::ProcessContext& context);

// ProcessData for an instrument: no audio inputs, one output bus with
// `channels` channels of 32- or 64-bit samples, all storage reserved up front.
class ProcessBlock {
public:
    ProcessBlock(Steinberg::int32 maxSamples, Steinberg::int32 sampleSize = Steinberg::Vst::kSample32,
                 Steinberg::int32 channels = 2);

    // Prepares `data()` for one call. Null pointers mean "absent", as a host may send them.
    Steinberg::Vst::ProcessData& prepare(Steinberg::int32 numSamples, Steinberg::Vst::IParameterChanges* input,
                                         Steinberg::Vst::IEventList* events, Steinberg::Vst::ProcessContext* context);
    Steinberg::Vst::ProcessData& data() { return data_; }
    Steinberg::Vst::AudioBusBuffers& outputBus() { return output_; }

    Steinberg::int32 maxSamples() const { return maxSamples_; }
    Steinberg::int32 sampleSize() const { return sampleSize_; }
    Steinberg::int32 channels() const { return static_cast<Steinberg::int32>(pointers32_.size()); }
    // The channel as double, whatever the sample size (32-bit samples widened).
    double sample(Steinberg::int32 channel, Steinberg::int32 index) const;
    float* channel32(Steinberg::int32 channel) { return pointers32_[static_cast<size_t>(channel)]; }
    double* channel64(Steinberg::int32 channel) { return pointers64_[static_cast<size_t>(channel)]; }
    // Overwrites every output sample with `value` (to see what a plug-in wrote).
    void fill(double value);

private:
    Steinberg::int32 maxSamples_;
    Steinberg::int32 sampleSize_;
    std::vector<float> storage32_;
    std::vector<double> storage64_;
    std::vector<float*> pointers32_;
    std::vector<double*> pointers64_;
    Steinberg::Vst::AudioBusBuffers output_{};
    Steinberg::Vst::ProcessData data_{};
};

} // namespace zorvane::host
