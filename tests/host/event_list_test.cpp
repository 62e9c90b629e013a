#include "host/event_list.h"
#include "support/alloc_counter.h"

#include <gtest/gtest.h>

namespace zorvane::host {
namespace {

using Steinberg::kResultOk;
using Steinberg::Vst::Event;

TEST(EventList, KeepsEventsInOrderWithTheirFields) {
    EventList list(4);
    ASSERT_TRUE(list.addNoteOn(3, 69, 0.8f, 17, 2));
    ASSERT_TRUE(list.addNoteOff(250, 69, 0.0f, 17));
    ASSERT_EQ(list.getEventCount(), 2);

    Event on{};
    ASSERT_EQ(list.getEvent(0, on), kResultOk);
    EXPECT_EQ(on.type, Event::kNoteOnEvent);
    EXPECT_EQ(on.sampleOffset, 3);
    EXPECT_EQ(on.busIndex, 0);
    EXPECT_EQ(on.noteOn.pitch, 69);
    EXPECT_EQ(on.noteOn.channel, 2);
    EXPECT_FLOAT_EQ(on.noteOn.velocity, 0.8f);
    EXPECT_EQ(on.noteOn.noteId, 17);

    Event off{};
    ASSERT_EQ(list.getEvent(1, off), kResultOk);
    EXPECT_EQ(off.type, Event::kNoteOffEvent);
    EXPECT_EQ(off.sampleOffset, 250);
    EXPECT_EQ(off.noteOff.pitch, 69);
    EXPECT_EQ(off.noteOff.noteId, 17);
}

TEST(EventList, RefusesBeyondCapacityAndOutOfRangeReads) {
    EventList list(2);
    EXPECT_TRUE(list.addNoteOn(0, 60, 1.0f));
    EXPECT_TRUE(list.addNoteOn(1, 61, 1.0f));
    EXPECT_FALSE(list.addNoteOn(2, 62, 1.0f));
    EXPECT_EQ(list.getEventCount(), 2);

    Event e{};
    e.sampleOffset = 77;
    EXPECT_NE(list.getEvent(2, e), kResultOk);
    EXPECT_NE(list.getEvent(-1, e), kResultOk);
    EXPECT_EQ(e.sampleOffset, 77);

    list.clear();
    EXPECT_EQ(list.getEventCount(), 0);
    EXPECT_TRUE(list.addNoteOff(5, 60));
}

TEST(EventList, ReusingTheListDoesNotAllocate) {
    EventList list(256);
    test::AllocationScope scope;
    for (int block = 0; block < 4; ++block) {
        list.clear();
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE(list.addNoteOn(i, static_cast<Steinberg::int16>(i % 128), 0.5f));
        Event e{};
        ASSERT_EQ(list.getEvent(255, e), kResultOk);
    }
    EXPECT_EQ(scope.allocations(), 0u);
}

} // namespace
} // namespace zorvane::host
