#pragma once

// Minimal in-memory parameter queues and event lists for driving a Processor
// directly in unit tests (the plug-in level tests use host/ instead).

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <vector>

namespace zorvane::test {

template <class Interface> class StackObject : public Interface {
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

class ParamQueue final : public StackObject<Steinberg::Vst::IParamValueQueue> {
public:
    explicit ParamQueue(Steinberg::Vst::ParamID id) : id(id) {}
    void add(Steinberg::int32 offset, double value) { points.push_back({offset, value}); }

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return static_cast<Steinberg::int32>(points.size()); }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                           Steinberg::Vst::ParamValue& value) override {
        if (index < 0 || index >= getPointCount()) return Steinberg::kResultFalse;
        offset = points[static_cast<std::size_t>(index)].offset;
        value = points[static_cast<std::size_t>(index)].value;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32&) override {
        return Steinberg::kResultFalse;
    }

private:
    struct Point {
        Steinberg::int32 offset;
        double value;
    };
    Steinberg::Vst::ParamID id;
    std::vector<Point> points;
};

class ParamChanges final : public StackObject<Steinberg::Vst::IParameterChanges> {
public:
    ParamChanges() { queues.reserve(128); }
    ParamQueue& queue(Steinberg::Vst::ParamID id) { return queues.emplace_back(id); }
    void add(Steinberg::Vst::ParamID id, Steinberg::int32 offset, double value) { queue(id).add(offset, value); }
    void clear() { queues.clear(); }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return static_cast<Steinberg::int32>(queues.size()); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override {
        if (index < 0 || index >= getParameterCount()) return nullptr;
        return &queues[static_cast<std::size_t>(index)];
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID&,
                                                                  Steinberg::int32&) override {
        return nullptr;
    }

private:
    std::vector<ParamQueue> queues;
};

class EventList final : public StackObject<Steinberg::Vst::IEventList> {
public:
    EventList() { events.reserve(1024); }
    void noteOn(Steinberg::int32 offset, Steinberg::int16 pitch, float velocity, Steinberg::int32 noteId = -1,
                Steinberg::int16 channel = 0) {
        Steinberg::Vst::Event e{};
        e.noteOn.channel = channel;
        e.type = Steinberg::Vst::Event::kNoteOnEvent;
        e.sampleOffset = offset;
        e.noteOn.pitch = pitch;
        e.noteOn.velocity = velocity;
        e.noteOn.noteId = noteId;
        events.push_back(e);
    }
    void noteOff(Steinberg::int32 offset, Steinberg::int16 pitch, Steinberg::int32 noteId = -1) {
        Steinberg::Vst::Event e{};
        e.type = Steinberg::Vst::Event::kNoteOffEvent;
        e.sampleOffset = offset;
        e.noteOff.pitch = pitch;
        e.noteOff.noteId = noteId;
        events.push_back(e);
    }
    void clear() { events.clear(); }

    Steinberg::int32 PLUGIN_API getEventCount() override { return static_cast<Steinberg::int32>(events.size()); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override {
        if (index < 0 || index >= getEventCount()) return Steinberg::kResultFalse;
        e = events[static_cast<std::size_t>(index)];
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event&) override { return Steinberg::kResultFalse; }

private:
    std::vector<Steinberg::Vst::Event> events;
};

} // namespace zorvane::test
