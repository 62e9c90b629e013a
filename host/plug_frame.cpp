#include "host/plug_frame.h"

#include "host/run_loop.h"

namespace zorvane::host {

using namespace Steinberg;

tresult PLUGIN_API RecordingPlugFrame::resizeView(IPlugView* view, ViewRect* newSize) {
    if (!view || !newSize) return kInvalidArgument;
    resizes_.push_back({view, *newSize});
    if (grantResize_) return view->onSize(newSize);
    return kResultFalse;
}

tresult PLUGIN_API RecordingPlugFrame::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (runLoop_ && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid.toTUID()))
        return runLoop_->queryInterface(iid, obj);
    return hostQueryInterface<RecordingPlugFrame, IPlugFrame>(this, iid, obj);
}

} // namespace zorvane::host
