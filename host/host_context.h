#pragma once

#include "host/host_object.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstpluginterfacesupport.h"

#include "base/source/fobject.h"

namespace Steinberg::Vst {
class PlugInterfaceSupport;
}

namespace zorvane::host {

inline constexpr const char* kHostName = "zorvane host";

// The context handed to the factory and to both components' initialize:
// IHostApplication (name, IMessage/IAttributeList creation) and
// IPlugInterfaceSupport (the SDK's list of interfaces a host supports).
class HostContext final : public Steinberg::Vst::IHostApplication, public Steinberg::Vst::IPlugInterfaceSupport {
public:
    HostContext();
    ~HostContext();

    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;
    Steinberg::tresult PLUGIN_API isPlugInterfaceSupported(const Steinberg::TUID iid) override;

    ZORVANE_HOST_REFCOUNT_METHODS(HostContext, Steinberg::Vst::IHostApplication, Steinberg::Vst::IPlugInterfaceSupport)

private:
    HostRefCount refs_;
    Steinberg::IPtr<Steinberg::Vst::PlugInterfaceSupport> support_;
};

} // namespace zorvane::host
