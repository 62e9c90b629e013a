#pragma once

#include "host/host_object.h"
#include "pluginterfaces/gui/iplugview.h"

#include <vector>

namespace zorvane::host {

class ManualRunLoop;

// The host window around an editor: records every resizeView request and, on
// Linux, hands out the run loop when the view asks the frame for IRunLoop.
class RecordingPlugFrame final : public Steinberg::IPlugFrame {
public:
    explicit RecordingPlugFrame(ManualRunLoop* runLoop = nullptr) : runLoop_(runLoop) {}

    struct Resize {
        Steinberg::IPlugView* view;
        Steinberg::ViewRect rect;
    };
    const std::vector<Resize>& resizes() const { return resizes_; }
    // Whether resizeView calls the view's onSize, as a host that grants the size does.
    void setGrantResize(bool grant) { grantResize_ = grant; }

    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return refs_.add(); }
    Steinberg::uint32 PLUGIN_API release() override { return refs_.remove(); }
    Steinberg::uint32 referenceCount() const { return refs_.value(); }

private:
    HostRefCount refs_;
    ManualRunLoop* runLoop_;
    bool grantResize_ = true;
    std::vector<Resize> resizes_;
};

} // namespace zorvane::host
