#pragma once

#include "host/host_object.h"
#include "pluginterfaces/vst/ivstevents.h"

#include <vector>

namespace zorvane::host {

// A block's events with a fixed capacity reserved at construction; adding
// never allocates. Events are kept in the order added: the host adds them in
// increasing sample offset, as the interface requires.
class EventList final : public Steinberg::Vst::IEventList {
public:
    explicit EventList(int capacity);

    void clear() { events_.clear(); }
    int capacity() const { return static_cast<int>(events_.capacity()); }

    bool addNoteOn(Steinberg::int32 sampleOffset, Steinberg::int16 pitch, float velocity, Steinberg::int32 noteId = -1,
                   Steinberg::int16 channel = 0);
    bool addNoteOff(Steinberg::int32 sampleOffset, Steinberg::int16 pitch, float velocity = 0.0f,
                    Steinberg::int32 noteId = -1, Steinberg::int16 channel = 0);

    Steinberg::int32 PLUGIN_API getEventCount() override { return static_cast<Steinberg::int32>(events_.size()); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

    ZORVANE_HOST_REFCOUNT_METHODS(EventList, Steinberg::Vst::IEventList)

private:
    HostRefCount refs_;
    std::vector<Steinberg::Vst::Event> events_;
};

} // namespace zorvane::host
