#include "host/process_block.h"

#include <algorithm>
#include <cmath>

namespace zorvane::host {

using namespace Steinberg;

void Transport::advance(int32 samples) {
    projectTimeSamples += samples;
    if (sampleRate > 0.0) projectTimeMusic += static_cast<double>(samples) * tempo / (60.0 * sampleRate);
}

void fillProcessContext(const Transport& t, Vst::ProcessContext& c) {
    c = Vst::ProcessContext{};
    c.sampleRate = t.sampleRate;
    c.projectTimeSamples = t.projectTimeSamples;
    c.tempo = t.tempo;
    c.projectTimeMusic = t.projectTimeMusic;
    c.timeSigNumerator = t.timeSigNumerator;
    c.timeSigDenominator = t.timeSigDenominator;
    c.state = Vst::ProcessContext::kTimeSigValid;
    // One signature from the start: bars are counted from position 0.
    if (t.timeSigNumerator > 0 && t.timeSigDenominator > 0) {
        const double bar = t.timeSigNumerator * 4.0 / t.timeSigDenominator;
        c.barPositionMusic = std::floor(t.projectTimeMusic / bar) * bar;
        c.state |= Vst::ProcessContext::kBarPositionValid;
    }
    if (t.playing) c.state |= Vst::ProcessContext::kPlaying;
    if (t.tempoValid) c.state |= Vst::ProcessContext::kTempoValid;
    if (t.positionValid) c.state |= Vst::ProcessContext::kProjectTimeMusicValid;
}

ProcessBlock::ProcessBlock(int32 maxSamples, int32 sampleSize, int32 channels)
    : maxSamples_(std::max(maxSamples, 1)), sampleSize_(sampleSize) {
    const auto n = static_cast<size_t>(maxSamples_);
    const auto ch = static_cast<size_t>(std::max(channels, 0));
    if (sampleSize_ == Vst::kSample64)
        storage64_.assign(n * ch, 0.0);
    else
        storage32_.assign(n * ch, 0.0f);
    pointers32_.assign(ch, nullptr);
    pointers64_.assign(ch, nullptr);
    for (size_t c = 0; c < ch; ++c) {
        if (sampleSize_ == Vst::kSample64)
            pointers64_[c] = storage64_.data() + c * n;
        else
            pointers32_[c] = storage32_.data() + c * n;
    }
    output_.numChannels = static_cast<int32>(ch);
    output_.silenceFlags = 0;
    if (sampleSize_ == Vst::kSample64)
        output_.channelBuffers64 = pointers64_.data();
    else
        output_.channelBuffers32 = pointers32_.data();
}

Vst::ProcessData& ProcessBlock::prepare(int32 numSamples, Vst::IParameterChanges* input, Vst::IEventList* events,
                                        Vst::ProcessContext* context) {
    data_ = Vst::ProcessData{};
    data_.processMode = Vst::kRealtime;
    data_.symbolicSampleSize = sampleSize_;
    data_.numSamples = std::clamp(numSamples, 0, maxSamples_);
    data_.numInputs = 0;
    data_.inputs = nullptr;
    data_.numOutputs = 1;
    data_.outputs = &output_;
    data_.inputParameterChanges = input;
    data_.outputParameterChanges = nullptr;
    data_.inputEvents = events;
    data_.outputEvents = nullptr;
    data_.processContext = context;
    output_.silenceFlags = 0;
    return data_;
}

double ProcessBlock::sample(int32 channel, int32 index) const {
    const auto c = static_cast<size_t>(channel);
    if (sampleSize_ == Vst::kSample64) return pointers64_[c][index];
    return static_cast<double>(pointers32_[c][index]);
}

void ProcessBlock::fill(double value) {
    std::fill(storage32_.begin(), storage32_.end(), static_cast<float>(value));
    std::fill(storage64_.begin(), storage64_.end(), value);
}

} // namespace zorvane::host
