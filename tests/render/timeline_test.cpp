#include "smf_builder.h"
#include "tools/render/acid_line.h"
#include "tools/render/timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace zorvane::render {
namespace {

using test::makeSmf;
using test::TrackBuilder;
using Type = MidiEvent::Type;

MidiSequence parse(const test::ByteVector& bytes) {
    MidiSequence seq;
    std::string error;
    EXPECT_TRUE(parseMidiFile(bytes, seq, error)) << error;
    return seq;
}

TEST(Timeline, MidiEventsLandAtTheirTimesAndTheTransportFollowsTheTempoMap) {
    TrackBuilder conductor;
    conductor.tempo(0, 500000).tempo(480, 1000000).end(); // 120 BPM, then 60 BPM from 0.5 s
    TrackBuilder notes;
    notes.noteOn(960, 45, 100).noteOff(480, 45).end();
    const Timeline t = timelineFromMidi(parse(makeSmf(1, 480, {conductor, notes})));
    ASSERT_EQ(t.events.size(), 2u);
    EXPECT_DOUBLE_EQ(t.events[0].seconds, 1.5);
    EXPECT_DOUBLE_EQ(t.events[1].seconds, 2.5);
    EXPECT_DOUBLE_EQ(t.endSeconds, 2.5);
    EXPECT_DOUBLE_EQ(t.tempoAt(0.25), 120.0);
    EXPECT_DOUBLE_EQ(t.tempoAt(0.75), 60.0);
    EXPECT_DOUBLE_EQ(t.quartersAt(0.5), 1.0);
    EXPECT_DOUBLE_EQ(t.quartersAt(1.5), 2.0);
    EXPECT_DOUBLE_EQ(t.quartersAt(2.5), 3.0);

    // A tempo given on the command line replaces the map.
    const Timeline fixed = timelineFromMidi(parse(makeSmf(1, 480, {conductor, notes})), 240.0);
    EXPECT_DOUBLE_EQ(fixed.events[0].seconds, 0.5);
    EXPECT_DOUBLE_EQ(fixed.tempoAt(2.0), 240.0);
    EXPECT_DOUBLE_EQ(fixed.quartersAt(1.0), 4.0);
}

TEST(Timeline, CutEndsHeldNotesAndDropsLaterEvents) {
    Timeline t;
    t.events = {{0.0, Type::NoteOn, 0, 40, 100},
                {0.5, Type::NoteOn, 2, 41, 100},
                {0.6, Type::NoteOff, 0, 40, 0},
                {1.5, Type::NoteOff, 2, 41, 0},
                {2.0, Type::NoteOn, 0, 42, 100}};
    t.endSeconds = 2.0;
    t.cutAt(1.0);
    ASSERT_EQ(t.events.size(), 4u);
    EXPECT_EQ(t.events[3].type, Type::NoteOff);
    EXPECT_EQ(t.events[3].channel, 2);
    EXPECT_EQ(t.events[3].data1, 41);
    EXPECT_DOUBLE_EQ(t.events[3].seconds, 1.0);
    EXPECT_DOUBLE_EQ(t.endSeconds, 1.0);
}

TEST(Timeline, AcidLineHasRestsAccentsAndSlidesAndRepeatsEveryTwoBars) {
    const double bpm = 130.0;
    const double step = 60.0 / bpm / 4.0;
    const double twoBars = 32 * step;
    const Timeline t = acidLineTimeline(bpm, 2 * twoBars);
    EXPECT_DOUBLE_EQ(t.tempoAt(1.0), 130.0);
    EXPECT_NEAR(t.endSeconds, 2 * twoBars, 1e-12);

    std::vector<TimedEvent> ons;
    std::map<int, int> held;
    int overlaps = 0;
    for (const TimedEvent& e : t.events) {
        if (e.type == Type::NoteOn) {
            int sounding = 0;
            for (auto& [key, n] : held)
                sounding += n;
            overlaps += sounding > 0;
            ++held[e.data1];
            ons.push_back(e);
        } else {
            --held[e.data1];
        }
    }
    for (auto& [key, n] : held)
        EXPECT_EQ(n, 0) << "note " << key << " never ends";
    ASSERT_FALSE(ons.empty());
    const size_t perPattern = ons.size() / 2;
    EXPECT_LT(perPattern, 32u) << "no rests";
    EXPECT_GT(overlaps, 0) << "no slides";
    int accents = 0;
    for (size_t i = 0; i < perPattern; ++i) {
        accents += ons[i].data2 / 127.0 > 0.7;
        // The second pass repeats the first, two bars later.
        EXPECT_EQ(ons[i + perPattern].data1, ons[i].data1);
        EXPECT_EQ(ons[i + perPattern].data2, ons[i].data2);
        EXPECT_NEAR(ons[i + perPattern].seconds - ons[i].seconds, twoBars, 1e-9);
    }
    EXPECT_GT(accents, 0);
    EXPECT_LT(accents, static_cast<int>(perPattern));
}

TEST(Timeline, AcidLineStopsAtTheRequestedLength) {
    const Timeline t = acidLineTimeline(130.0, 1.0);
    EXPECT_DOUBLE_EQ(t.endSeconds, 1.0);
    for (const TimedEvent& e : t.events)
        EXPECT_LE(e.seconds, 1.0);
    EXPECT_EQ(t.events.back().type, Type::NoteOff);
}

// The benchmarks and the engine tests play the line on a sample clock: the same
// notes, velocities and ends as the tool's timeline, rounded to the sample.
TEST(Timeline, AcidLineOnASampleClockPlaysTheTimelinesEvents) {
    constexpr double kRate = 48000.0;
    constexpr long kStep = 3000; // sixteenths at 240 BPM
    const double seconds = 3 * 32 * kStep / kRate;
    const Timeline t = acidLineTimeline(240.0, seconds);
    std::vector<TimedEvent> expected;
    for (const TimedEvent& e : t.events)
        if (e.seconds < seconds) expected.push_back({std::round(e.seconds * kRate), e.type, 0, e.data1, e.data2});

    struct {
        std::vector<TimedEvent> events;
        long at = 0;
        void noteOn(int key, int velocity) {
            events.push_back({static_cast<double>(at), Type::NoteOn, 0, key, velocity});
        }
        void noteOff(int key) { events.push_back({static_cast<double>(at), Type::NoteOff, 0, key, 0}); }
    } clock;
    for (; clock.at < static_cast<long>(seconds * kRate); ++clock.at)
        acidLineEvents(clock.at, kStep, clock);

    ASSERT_EQ(clock.events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(clock.events[i].seconds, expected[i].seconds);
        EXPECT_EQ(clock.events[i].type, expected[i].type);
        EXPECT_EQ(clock.events[i].data1, expected[i].data1);
        EXPECT_EQ(clock.events[i].data2, expected[i].data2);
    }
}

} // namespace
} // namespace zorvane::render
