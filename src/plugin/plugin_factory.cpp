#include "engine/plugin_ids.h"
#include "engine/processor.h"
#include "plugin/controller.h"
#include "plugin/editor_factory.h"
#include "plugin/module_entry.h"

#include "public.sdk/source/main/pluginfactory.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <mutex>
#include <new>

namespace {

using namespace Steinberg;

// The SDK generation the class descriptions announce.
constexpr const char* kSdkVersionString = "VST 3.8.1";
constexpr const char* kInstrumentSubCategories = "Instrument|Synth";

std::mutex gFactoryMutex;

IPluginFactory* createFactory() {
#if defined(ZORVANE_WITH_EDITOR)
    zorvane::Controller::setEditorFactory(&zorvane::createEditorView);
#endif

    const PFactoryInfo factoryInfo(zorvane::kVendorName, "", "", PFactoryInfo::kUnicode);
    auto* factory = new (std::nothrow) CPluginFactory(factoryInfo);
    if (!factory) return nullptr;

    TUID processorCid;
    TUID controllerCid;
    zorvane::kProcessorUID.toTUID(processorCid);
    zorvane::kControllerUID.toTUID(controllerCid);

    // The processor first: hosts list the first audio class as the plug-in.
    const PClassInfo2 processorClass(processorCid, PClassInfo::kManyInstances, kVstAudioEffectClass,
                                     zorvane::kProductName, Vst::kDistributable, kInstrumentSubCategories, nullptr,
                                     zorvane::kPluginVersion, kSdkVersionString);
    const PClassInfo2 controllerClass(controllerCid, PClassInfo::kManyInstances, kVstComponentControllerClass,
                                      zorvane::kControllerName, 0, nullptr, nullptr, zorvane::kPluginVersion,
                                      kSdkVersionString);
    factory->registerClass(&processorClass, &zorvane::Processor::createInstance);
    factory->registerClass(&controllerClass, &zorvane::Controller::createInstance);
    return factory;
}

} // namespace

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory() {
    zorvane::createProcessWideObjects();
    std::lock_guard<std::mutex> lock(gFactoryMutex);
    if (!gPluginFactory)
        gPluginFactory = createFactory();
    else
        gPluginFactory->addRef();
    return gPluginFactory;
}
