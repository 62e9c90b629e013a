#include "host/component_handler.h"

namespace zorvane::host {

using namespace Steinberg;
using Kind = RecordingComponentHandler::Kind;

std::vector<RecordingComponentHandler::Call> RecordingComponentHandler::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<RecordingComponentHandler::Call> RecordingComponentHandler::callsOf(Kind kind) const {
    std::lock_guard lock(mutex_);
    std::vector<Call> result;
    for (const Call& c : calls_)
        if (c.kind == kind) result.push_back(c);
    return result;
}

void RecordingComponentHandler::clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void RecordingComponentHandler::record(const Call& call) {
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
    }
    if (onCall) onCall(call);
}

tresult PLUGIN_API RecordingComponentHandler::beginEdit(Vst::ParamID id) {
    record({Kind::BeginEdit, id});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue valueNormalized) {
    record({Kind::PerformEdit, id, valueNormalized});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::endEdit(Vst::ParamID id) {
    record({Kind::EndEdit, id});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::restartComponent(int32 flags) {
    record({Kind::RestartComponent, 0, 0.0, flags});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::setDirty(TBool state) {
    record({Kind::SetDirty, 0, 0.0, state ? 1 : 0});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::requestOpenEditor(FIDString) {
    record({Kind::RequestOpenEditor});
    return kResultFalse;
}

tresult PLUGIN_API RecordingComponentHandler::startGroupEdit() {
    record({Kind::StartGroupEdit});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::finishGroupEdit() {
    record({Kind::FinishGroupEdit});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::notifyUnitSelection(Vst::UnitID unitId) {
    record({Kind::NotifyUnitSelection, static_cast<Vst::ParamID>(unitId)});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::notifyProgramListChange(Vst::ProgramListID listId, int32 programIndex) {
    record({Kind::NotifyProgramListChange, static_cast<Vst::ParamID>(listId), 0.0, programIndex});
    return kResultOk;
}

const char* toString(Kind kind) {
    switch (kind) {
    case Kind::BeginEdit: return "beginEdit";
    case Kind::PerformEdit: return "performEdit";
    case Kind::EndEdit: return "endEdit";
    case Kind::RestartComponent: return "restartComponent";
    case Kind::SetDirty: return "setDirty";
    case Kind::RequestOpenEditor: return "requestOpenEditor";
    case Kind::StartGroupEdit: return "startGroupEdit";
    case Kind::FinishGroupEdit: return "finishGroupEdit";
    case Kind::NotifyUnitSelection: return "notifyUnitSelection";
    case Kind::NotifyProgramListChange: return "notifyProgramListChange";
    }
    return "?";
}

} // namespace zorvane::host
