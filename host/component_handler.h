#pragma once

#include "host/host_object.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <functional>
#include <mutex>
#include <vector>

namespace zorvane::host {

// A component handler that records every call in order, as a DAW's automation
// recorder would see them. Thread-safe: a controller may call from any thread.
class RecordingComponentHandler final : public Steinberg::Vst::IComponentHandler,
                                        public Steinberg::Vst::IComponentHandler2,
                                        public Steinberg::Vst::IUnitHandler {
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
        NotifyUnitSelection,
        NotifyProgramListChange,
    };
    struct Call {
        Kind kind;
        Steinberg::Vst::ParamID id = 0;         // edits; the unit; the program list
        Steinberg::Vst::ParamValue value = 0.0; // performEdit
        Steinberg::int32 flags = 0;             // restartComponent; setDirty: 0 or 1; the program index
    };

    std::vector<Call> calls() const;
    void clear();
    // Calls of one kind, in order.
    std::vector<Call> callsOf(Kind kind) const;
    // Runs after each call has been recorded, inside it, as a host that acts on
    // what it is told would (set it before the plug-in calls).
    std::function<void(const Call&)> onCall;

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString name) override;
    Steinberg::tresult PLUGIN_API startGroupEdit() override;
    Steinberg::tresult PLUGIN_API finishGroupEdit() override;

    Steinberg::tresult PLUGIN_API notifyUnitSelection(Steinberg::Vst::UnitID unitId) override;
    Steinberg::tresult PLUGIN_API notifyProgramListChange(Steinberg::Vst::ProgramListID listId,
                                                          Steinberg::int32 programIndex) override;

    ZORVANE_HOST_REFCOUNT_METHODS(RecordingComponentHandler, Steinberg::Vst::IComponentHandler,
                                  Steinberg::Vst::IComponentHandler2, Steinberg::Vst::IUnitHandler)

private:
    void record(const Call& call);

    HostRefCount refs_;
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

const char* toString(RecordingComponentHandler::Kind kind);

} // namespace zorvane::host
