#pragma once

#include "params/param_id.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zorvane::test {

// One thing the host (or the window) saw, in the order it happened.
struct EditEvent {
    enum class Kind { Begin, Perform, End, GroupStart, GroupEnd, Dirty, WindowGone };
    Kind kind;
    std::uint32_t id = 0;
    double value = 0.0;

    friend bool operator==(const EditEvent& a, const EditEvent& b) {
        if (a.kind != b.kind || a.id != b.id) return false;
        return a.kind != Kind::Perform || std::fabs(a.value - b.value) <= 1e-12;
    }
    friend void PrintTo(const EditEvent& e, std::ostream* os) {
        static const char* names[] = {"begin", "perform", "end", "groupStart", "groupEnd", "dirty", "windowGone"};
        *os << names[static_cast<int>(e.kind)];
        if (e.kind == Kind::Begin || e.kind == Kind::Perform || e.kind == Kind::End) *os << "(" << e.id;
        if (e.kind == Kind::Perform) *os << ", " << e.value;
        if (e.kind == Kind::Begin || e.kind == Kind::Perform || e.kind == Kind::End) *os << ")";
    }
};

inline EditEvent begin(ParamId id) { return {EditEvent::Kind::Begin, static_cast<std::uint32_t>(id), 0.0}; }
inline EditEvent perform(ParamId id, double v) { return {EditEvent::Kind::Perform, static_cast<std::uint32_t>(id), v}; }
inline EditEvent end(ParamId id) { return {EditEvent::Kind::End, static_cast<std::uint32_t>(id), 0.0}; }
inline EditEvent groupStart() { return {EditEvent::Kind::GroupStart}; }
inline EditEvent groupEnd() { return {EditEvent::Kind::GroupEnd}; }
inline EditEvent windowGone() { return {EditEvent::Kind::WindowGone}; }

using EditLog = std::vector<EditEvent>;

// The host side of the edits: a component handler (with grouped edits) that writes
// everything it is told into a log. Owned by the test; it outlives the controller.
class RecordingHandler : public Steinberg::Vst::IComponentHandler, public Steinberg::Vst::IComponentHandler2 {
public:
    explicit RecordingHandler(EditLog& log) : log_(log) {}

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override {
        log_.push_back({EditEvent::Kind::Begin, id, 0.0});
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue v) override {
        log_.push_back({EditEvent::Kind::Perform, id, v});
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override {
        log_.push_back({EditEvent::Kind::End, id, 0.0});
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool) override {
        log_.push_back({EditEvent::Kind::Dirty});
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API startGroupEdit() override {
        log_.push_back({EditEvent::Kind::GroupStart});
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API finishGroupEdit() override {
        log_.push_back({EditEvent::Kind::GroupEnd});
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
        using namespace Steinberg;
        if (FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler::iid) ||
            FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
            addRef();
            *obj = static_cast<Vst::IComponentHandler*>(this);
            return kResultOk;
        }
        if (FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler2::iid)) {
            addRef();
            *obj = static_cast<Vst::IComponentHandler2*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The test owns the handler; references only keep count.
    Steinberg::uint32 PLUGIN_API addRef() override { return ++refs_; }
    Steinberg::uint32 PLUGIN_API release() override { return --refs_; }

private:
    EditLog& log_;
    Steinberg::uint32 refs_ = 1;
};

} // namespace zorvane::test
