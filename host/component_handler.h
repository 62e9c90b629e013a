#pragma once

#include "host/host_object.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <mutex>
#include <vector>

namespace zorvane::host {

// A component handler that records every call in order, as a DAW's automation
// recorder would see them. Thread-safe: a controller may call from any thread.
class RecordingComponentHandler final : public Steinberg::Vst::IComponentHandler,
                                        public Steinberg::Vst::IComponentHandler2 {
public:
    enum class Kind {
        BeginEdit,
        PerformEdit,
        EndEdit,
        RestartComponent,
        SetDirty,
        RequestOpenEditor,
        StartGroupEdit,
        FinishGroupEdit,
    };
    struct Call {
        Kind kind;
        Steinberg::Vst::ParamID id = 0;         // edits
        Steinberg::Vst::ParamValue value = 0.0; // performEdit
        Steinberg::int32 flags = 0;             // restartComponent; setDirty: 0 or 1
    };

    std::vector<Call> calls() const;
    void clear();
    // Calls of one kind, in order.
    std::vector<Call> callsOf(Kind kind) const;

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString name) override;
    Steinberg::tresult PLUGIN_API startGroupEdit() override;
    Steinberg::tresult PLUGIN_API finishGroupEdit() override;

    ZORVANE_HOST_REFCOUNT_METHODS(RecordingComponentHandler, Steinberg::Vst::IComponentHandler,
                                  Steinberg::Vst::IComponentHandler2)

private:
    void record(const Call& call);

    HostRefCount refs_;
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

const char* toString(RecordingComponentHandler::Kind kind);

} // namespace zorvane::host
