#include "host/event_list.h"

#include <algorithm>

namespace zorvane::host {

using namespace Steinberg;

EventList::EventList(int capacity) { events_.reserve(static_cast<size_t>(std::max(capacity, 1))); }

tresult PLUGIN_API EventList::getEvent(int32 index, Vst::Event& e) {
    if (index < 0 || index >= getEventCount()) return kInvalidArgument;
    e = events_[static_cast<size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API EventList::addEvent(Vst::Event& e) {
    if (events_.size() == events_.capacity()) return kOutOfMemory;
    events_.push_back(e);
    return kResultOk;
}

bool EventList::addNoteOn(int32 sampleOffset, int16 pitch, float velocity, int32 noteId, int16 channel) {
    Vst::Event e{};
    e.busIndex = 0;
    e.sampleOffset = sampleOffset;
    e.type = Vst::Event::kNoteOnEvent;
    e.noteOn.channel = channel;
    e.noteOn.pitch = pitch;
    e.noteOn.tuning = 0.0f;
    e.noteOn.velocity = velocity;
    e.noteOn.length = 0;
    e.noteOn.noteId = noteId;
    return addEvent(e) == kResultOk;
}

bool EventList::addNoteOff(int32 sampleOffset, int16 pitch, float velocity, int32 noteId, int16 channel) {
    Vst::Event e{};
    e.busIndex = 0;
    e.sampleOffset = sampleOffset;
    e.type = Vst::Event::kNoteOffEvent;
    e.noteOff.channel = channel;
    e.noteOff.pitch = pitch;
    e.noteOff.velocity = velocity;
    e.noteOff.noteId = noteId;
    e.noteOff.tuning = 0.0f;
    return addEvent(e) == kResultOk;
}

} // namespace zorvane::host
