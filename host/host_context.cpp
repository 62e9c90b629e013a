#include "host/host_context.h"

#include "host/strings.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "public.sdk/source/vst/hosting/pluginterfacesupport.h"

namespace zorvane::host {

using namespace Steinberg;

HostContext::HostContext() : support_(owned(new Vst::PlugInterfaceSupport)) {}

HostContext::~HostContext() = default;

tresult PLUGIN_API HostContext::getName(Vst::String128 name) {
    if (!name) return kInvalidArgument;
    copyToString128(kHostName, name);
    return kResultOk;
}

tresult PLUGIN_API HostContext::createInstance(TUID cid, TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    *obj = nullptr;
    FUID classId = FUID::fromTUID(cid);
    FUID interfaceId = FUID::fromTUID(iid);
    if (classId == Vst::IMessage::iid && interfaceId == Vst::IMessage::iid) {
        *obj = static_cast<Vst::IMessage*>(new Vst::HostMessage);
        return kResultTrue;
    }
    if (classId == Vst::IAttributeList::iid && interfaceId == Vst::IAttributeList::iid) {
        *obj = static_cast<Vst::IAttributeList*>(new Vst::HostAttributeList);
        return kResultTrue;
    }
    return kResultFalse;
}

tresult PLUGIN_API HostContext::isPlugInterfaceSupported(const TUID iid) {
    return support_->isPlugInterfaceSupported(iid);
}

} // namespace zorvane::host
