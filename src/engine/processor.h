#pragma once

#include "engine/sequencer_link.h"
#include "engine/synth_engine.h"
#include "params/param_id.h"
#include "public.sdk/source/vst/vstaudioeffect.h"

#include <atomic>

namespace zorvane {

// The audio component: turns each host process call into a per-sample loop
// (parameter points, then note events, then one frame) over one SynthEngine.
class Processor : public Steinberg::Vst::AudioEffect {
public:
    Processor();

    static Steinberg::FUnknown* createInstance(void* context);

    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) SMTG_OVERRIDE;
    Steinberg::uint32 PLUGIN_API getLatencySamples() SMTG_OVERRIDE { return 0; }
    Steinberg::uint32 PLUGIN_API getTailSamples() SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* stream) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* stream) SMTG_OVERRIDE;
    // The controller's pattern banks (main thread); other messages go to the SDK.
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) SMTG_OVERRIDE;

    // For tests and tools inside the project: the engine this processor drives.
    const SynthEngine& synthEngine() const { return engine; }
    const SequencerLink& stepSequencer() const { return sequencer; }

private:
    void applyCurrentValues();
    void readTransport(const Steinberg::Vst::ProcessContext* context);

    SynthEngine engine;
    // The step sequencer's parameters, patterns and player; its notes join the
    // host's in the sample loop.
    SequencerLink sequencer;
    // Latest normalised values, shared with getState/setState on the main thread.
    ParamArray<std::atomic<double>> currentValues;
    std::atomic<bool> statePending{false};
    bool wasPlaying = false;
};

} // namespace zorvane
