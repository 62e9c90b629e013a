#include "host/plugin_instance.h"

#include "host/strings.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/vstspeaker.h"

namespace zorvane::host {

using namespace Steinberg;

std::unique_ptr<PluginInstance> PluginInstance::create(std::shared_ptr<PluginModule> module, std::string& error,
                                                       const ClassInfo* processorClass) {
    std::unique_ptr<PluginInstance> instance(new PluginInstance);
    if (!instance->init(std::move(module), processorClass, error)) return nullptr;
    return instance;
}

bool PluginInstance::init(std::shared_ptr<PluginModule> module, const ClassInfo* processorClass, std::string& error) {
    module_ = std::move(module);
    if (!module_) {
        error = "No plug-in module.";
        return false;
    }
    if (!processorClass) processorClass = module_->findClass(kVstAudioEffectClass);
    if (!processorClass) {
        error = "The plug-in has no audio processor class.";
        return false;
    }
    FUnknown* context = static_cast<Vst::IHostApplication*>(&module_->hostContext());

    component_ = module_->create<Vst::IComponent>(processorClass->cid);
    if (!component_) {
        error = "The plug-in's factory did not create the processor \"" + processorClass->name + "\".";
        return false;
    }
    if (component_->initialize(context) != kResultOk) {
        error = "The processor refused to initialise.";
        return false;
    }
    componentInitialized_ = true;
    processor_ = queryAs<Vst::IAudioProcessor>(component_);
    if (!processor_) {
        error = "The processor has no IAudioProcessor interface.";
        return false;
    }

    TUID controllerCid{};
    if (component_->getControllerClassId(controllerCid) == kResultOk) {
        controller_ = module_->create<Vst::IEditController>(FUID::fromTUID(controllerCid));
        separateController_ = static_cast<bool>(controller_);
    }
    if (!controller_) controller_ = queryAs<Vst::IEditController>(component_);
    if (!controller_) {
        error = "The plug-in has no edit controller.";
        return false;
    }
    if (separateController_) {
        if (controller_->initialize(context) != kResultOk) {
            error = "The edit controller refused to initialise.";
            return false;
        }
        controllerInitialized_ = true;
    }
    midiMapping_ = queryAs<Vst::IMidiMapping>(controller_);
    controller_->setComponentHandler(&handler_);
    // Hosts connect the two components' connection points, so that they may talk
    // to each other directly (a plug-in that does not want to just ignores it).
    if (separateController_) {
        componentConnection_ = queryAs<Vst::IConnectionPoint>(component_);
        controllerConnection_ = queryAs<Vst::IConnectionPoint>(controller_);
        if (componentConnection_ && controllerConnection_) {
            connected_ = componentConnection_->connect(controllerConnection_) == kResultOk;
            connected_ = controllerConnection_->connect(componentConnection_) == kResultOk && connected_;
        } else {
            componentConnection_ = nullptr;
            controllerConnection_ = nullptr;
        }
    }

    // An instrument: no audio inputs, one stereo output; every bus active.
    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    busArrangementResult_ = processor_->setBusArrangements(nullptr, 0, &stereo, 1);
    for (Vst::MediaType type : {Vst::kAudio, Vst::kEvent}) {
        for (Vst::BusDirection dir : {Vst::kInput, Vst::kOutput}) {
            const int32 count = component_->getBusCount(type, dir);
            for (int32 i = 0; i < count; ++i)
                component_->activateBus(type, dir, i, true);
        }
    }
    syncControllerFromProcessor();
    return true;
}

PluginInstance::~PluginInstance() { shutdown(); }

void PluginInstance::shutdown() {
    stop();
    if (componentConnection_ && controllerConnection_) {
        componentConnection_->disconnect(controllerConnection_);
        controllerConnection_->disconnect(componentConnection_);
    }
    componentConnection_ = nullptr;
    controllerConnection_ = nullptr;
    connected_ = false;
    if (controller_) controller_->setComponentHandler(nullptr);
    if (controllerInitialized_) controller_->terminate();
    if (componentInitialized_) component_->terminate();
    controllerInitialized_ = componentInitialized_ = false;
    midiMapping_ = nullptr;
    controller_ = nullptr;
    processor_ = nullptr;
    component_ = nullptr;
}

tresult PluginInstance::setupProcessing(double sampleRate, int32 maxBlock, int32 sampleSize, int32 processMode) {
    if (!processor_) return kNotInitialized;
    Vst::ProcessSetup setup{};
    setup.processMode = processMode;
    setup.symbolicSampleSize = sampleSize;
    setup.maxSamplesPerBlock = maxBlock;
    setup.sampleRate = sampleRate;
    tresult result = processor_->setupProcessing(setup);
    if (result == kResultOk || result == kResultTrue) block_ = std::make_unique<ProcessBlock>(maxBlock, sampleSize, 2);
    return result;
}

tresult PluginInstance::setActive(bool state) {
    if (!component_) return kNotInitialized;
    tresult result = component_->setActive(state);
    if (result == kResultOk || result == kResultTrue) active_ = state;
    return result;
}

tresult PluginInstance::setProcessing(bool state) {
    if (!processor_) return kNotInitialized;
    tresult result = processor_->setProcessing(state);
    // kNotImplemented is a valid answer: the plug-in does not care.
    if (result == kResultOk || result == kResultTrue || result == kNotImplemented) processing_ = state;
    return result;
}

bool PluginInstance::start(double sampleRate, int32 maxBlock, int32 sampleSize) {
    auto ok = [](tresult r) { return r == kResultOk || r == kResultTrue; };
    if (!ok(setupProcessing(sampleRate, maxBlock, sampleSize))) return false;
    if (!ok(setActive(true))) return false;
    tresult r = setProcessing(true);
    return ok(r) || r == kNotImplemented;
}

void PluginInstance::stop() {
    if (processing_ && processor_) processor_->setProcessing(false);
    processing_ = false;
    if (active_ && component_) component_->setActive(false);
    active_ = false;
}

tresult PluginInstance::process(int32 numSamples, Vst::IParameterChanges* params, Vst::IEventList* events,
                                Vst::ProcessContext* context) {
    if (!processor_ || !block_) return kNotInitialized;
    if (numSamples < 0 || numSamples > block_->maxSamples()) return kInvalidArgument;
    return processor_->process(block_->prepare(numSamples, params, events, context));
}

tresult PluginInstance::getProcessorState(Bytes& out) {
    if (!component_) return kNotInitialized;
    auto stream = owned(new MemoryStream);
    tresult result = component_->getState(stream);
    out = streamBytes(*stream);
    return result;
}

tresult PluginInstance::setProcessorState(std::span<const std::uint8_t> bytes) {
    if (!component_) return kNotInitialized;
    auto stream = makeMemoryStream(bytes);
    return component_->setState(stream);
}

tresult PluginInstance::getControllerState(Bytes& out) {
    if (!controller_) return kNotInitialized;
    auto stream = owned(new MemoryStream);
    tresult result = controller_->getState(stream);
    out = streamBytes(*stream);
    return result;
}

tresult PluginInstance::setControllerState(std::span<const std::uint8_t> bytes) {
    if (!controller_) return kNotInitialized;
    auto stream = makeMemoryStream(bytes);
    return controller_->setState(stream);
}

tresult PluginInstance::setControllerComponentState(std::span<const std::uint8_t> bytes) {
    if (!controller_) return kNotInitialized;
    auto stream = makeMemoryStream(bytes);
    return controller_->setComponentState(stream);
}

tresult PluginInstance::syncControllerFromProcessor() {
    Bytes state;
    tresult result = getProcessorState(state);
    if (result != kResultOk && result != kResultTrue) return result;
    return setControllerComponentState(state);
}

std::vector<Parameter> PluginInstance::parameters() const {
    std::vector<Parameter> result;
    if (!controller_) return result;
    const int32 count = controller_->getParameterCount();
    for (int32 i = 0; i < count; ++i) {
        Vst::ParameterInfo info{};
        if (controller_->getParameterInfo(i, info) != kResultOk) continue;
        result.push_back({info.id, toUtf8(info.title), toUtf8(info.shortTitle), toUtf8(info.units), info.stepCount,
                          info.defaultNormalizedValue, info.unitId, info.flags});
    }
    return result;
}

std::optional<Parameter> PluginInstance::findParameter(const std::string& title) const {
    for (const Parameter& p : parameters())
        if (p.title == title) return p;
    return std::nullopt;
}

std::optional<std::string> PluginInstance::valueText(Vst::ParamID id, Vst::ParamValue normalized) const {
    if (!controller_) return std::nullopt;
    Vst::String128 text{};
    if (controller_->getParamStringByValue(id, normalized, text) != kResultOk) return std::nullopt;
    text[127] = 0;
    return toUtf8(text);
}

std::optional<Vst::ParamValue> PluginInstance::parseValue(Vst::ParamID id, const std::string& text) const {
    if (!controller_) return std::nullopt;
    Vst::String128 wide{};
    copyToString128(text, wide);
    Vst::ParamValue value = 0.0;
    if (controller_->getParamValueByString(id, wide, value) != kResultOk) return std::nullopt;
    return value;
}

} // namespace zorvane::host
