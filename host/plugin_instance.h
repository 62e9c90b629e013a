#pragma once

#include "host/component_handler.h"
#include "host/memory_stream.h"
#include "host/module.h"
#include "host/process_block.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zorvane::host {

// A parameter as the controller describes it, strings in UTF-8.
struct Parameter {
    Steinberg::Vst::ParamID id = 0;
    std::string title;
    std::string shortTitle;
    std::string units;
    Steinberg::int32 stepCount = 0;
    Steinberg::Vst::ParamValue defaultNormalized = 0.0;
    Steinberg::Vst::UnitID unitId = 0;
    Steinberg::int32 flags = 0;
};

// One plug-in instance driven the way a DAW drives it: processor and
// controller created from the factory and initialised with the host context,
// their connection points connected to each other, the recording component
// handler set, the controller synchronised from the
// processor's state, buses configured for one stereo output.
class PluginInstance {
public:
    // `processorClass`: the class to instantiate; null takes the module's
    // first "Audio Module Class". Returns null with `error` set on failure.
    static std::unique_ptr<PluginInstance> create(std::shared_ptr<PluginModule> module, std::string& error,
                                                  const ClassInfo* processorClass = nullptr);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    Steinberg::Vst::IComponent* component() const { return component_; }
    Steinberg::Vst::IAudioProcessor* processor() const { return processor_; }
    Steinberg::Vst::IEditController* controller() const { return controller_; }
    // Null when the controller does not implement IMidiMapping.
    Steinberg::Vst::IMidiMapping* midiMapping() const { return midiMapping_; }
    RecordingComponentHandler& handler() { return handler_; }
    PluginModule& module() { return *module_; }
    // Both components took the other's connection point.
    bool componentsConnected() const { return connected_; }
    // What setBusArrangements answered for no inputs and one stereo output.
    Steinberg::tresult busArrangementResult() const { return busArrangementResult_; }

    // Lifecycle. setupProcessing also (re)creates the output buffers.
    Steinberg::tresult setupProcessing(double sampleRate, Steinberg::int32 maxBlock,
                                       Steinberg::int32 sampleSize = Steinberg::Vst::kSample32,
                                       Steinberg::int32 processMode = Steinberg::Vst::kRealtime);
    Steinberg::tresult setActive(bool state);
    Steinberg::tresult setProcessing(bool state);
    // setupProcessing, setActive(true), setProcessing(true); false at the first refusal.
    bool start(double sampleRate, Steinberg::int32 maxBlock, Steinberg::int32 sampleSize = Steinberg::Vst::kSample32);
    // setProcessing(false) and setActive(false) where needed; terminate happens on destruction.
    void stop();
    bool isActive() const { return active_; }
    bool isProcessing() const { return processing_; }

    // One process call into the buffers set up by setupProcessing. Any of the
    // pointers may be null (the host sends nothing of that kind).
    Steinberg::tresult process(Steinberg::int32 numSamples, Steinberg::Vst::IParameterChanges* params = nullptr,
                               Steinberg::Vst::IEventList* events = nullptr,
                               Steinberg::Vst::ProcessContext* context = nullptr);
    // The output of the last process call; null before setupProcessing.
    ProcessBlock* block() { return block_.get(); }

    // The two state streams, as a DAW saves and restores them.
    Steinberg::tresult getProcessorState(Bytes& out);
    Steinberg::tresult setProcessorState(std::span<const std::uint8_t> bytes);
    Steinberg::tresult getControllerState(Bytes& out);
    Steinberg::tresult setControllerState(std::span<const std::uint8_t> bytes);
    // The controller's setComponentState with `bytes` (a processor state).
    Steinberg::tresult setControllerComponentState(std::span<const std::uint8_t> bytes);
    // Processor getState -> controller setComponentState, as after loading.
    Steinberg::tresult syncControllerFromProcessor();

    // The controller's parameter list.
    std::vector<Parameter> parameters() const;
    // Parameter by exact title; null when none has it.
    std::optional<Parameter> findParameter(const std::string& title) const;
    // getParamStringByValue, in UTF-8; empty optional when refused.
    std::optional<std::string> valueText(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized) const;
    // getParamValueByString with a UTF-8 text; empty optional when refused.
    std::optional<Steinberg::Vst::ParamValue> parseValue(Steinberg::Vst::ParamID id, const std::string& text) const;

private:
    PluginInstance() = default;
    bool init(std::shared_ptr<PluginModule> module, const ClassInfo* processorClass, std::string& error);
    void shutdown();

    // Destroyed in reverse order: the plug-in objects go first, the handler and
    // the module (with the host context) after them.
    std::shared_ptr<PluginModule> module_;
    RecordingComponentHandler handler_;
    std::unique_ptr<ProcessBlock> block_;
    Steinberg::IPtr<Steinberg::Vst::IComponent> component_;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor_;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller_;
    Steinberg::IPtr<Steinberg::Vst::IMidiMapping> midiMapping_;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> componentConnection_;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> controllerConnection_;
    bool componentInitialized_ = false;
    bool controllerInitialized_ = false;
    bool separateController_ = false;
    bool connected_ = false;
    bool active_ = false;
    bool processing_ = false;
    Steinberg::tresult busArrangementResult_ = Steinberg::kNotInitialized;
};

} // namespace zorvane::host
