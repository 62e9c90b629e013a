#include "smf_builder.h"
#include "tools/render/midi_file.h"

#include <gtest/gtest.h>

namespace zorvane::render {
namespace {

using test::ByteVector;
using test::makeSmf;
using test::TrackBuilder;
using Type = MidiEvent::Type;

TEST(MidiFile, FormatZeroWithRunningStatusAndAllMessageKinds) {
    TrackBuilder t;
    t.noteOn(0, 60, 100)
        .raw(10, {62, 90}) // running status: another note-on
        .raw(10, {60, 0})  // note-on with velocity 0 ends a note
        .noteOff(5, 62)
        .control(0, 74, 33, 3)
        .raw(2, {75, 44}) // running status: another controller
        .pitchBend(1, 12345, 1)
        .raw(0, {0xC0, 5}) // program change: read past, not played
        .end(7);
    MidiSequence seq;
    std::string error;
    ASSERT_TRUE(parseMidiFile(makeSmf(0, 96, {t}), seq, error)) << error;
    EXPECT_EQ(seq.format, 0);
    EXPECT_EQ(seq.ticksPerQuarter, 96);
    struct Expected {
        std::uint64_t tick;
        Type type;
        int channel, data1, data2;
    };
    const Expected expected[] = {
        {0, Type::NoteOn, 0, 60, 100},      {10, Type::NoteOn, 0, 62, 90},        {20, Type::NoteOff, 0, 60, 0},
        {25, Type::NoteOff, 0, 62, 0},      {25, Type::ControlChange, 3, 74, 33}, {27, Type::ControlChange, 3, 75, 44},
        {28, Type::PitchBend, 1, 0, 12345},
    };
    ASSERT_EQ(seq.events.size(), std::size(expected));
    for (size_t i = 0; i < seq.events.size(); ++i) {
        const MidiEvent& e = seq.events[i];
        EXPECT_EQ(e.tick, expected[i].tick) << i;
        EXPECT_EQ(e.type, expected[i].type) << i;
        EXPECT_EQ(e.channel, expected[i].channel) << i;
        EXPECT_EQ(e.data1, expected[i].data1) << i;
        EXPECT_EQ(e.data2, expected[i].data2) << i;
    }
    EXPECT_EQ(seq.endTick, 35u);
}

TEST(MidiFile, FormatOneMergesTracksAndFollowsTheTempoMap) {
    TrackBuilder conductor;
    conductor.tempo(0, 500000).tempo(480, 1000000).end(); // 120 BPM, then 60 BPM after one quarter
    TrackBuilder a, b;
    a.noteOn(960, 40, 100).noteOff(480, 40).end();
    b.noteOn(0, 50, 100).noteOn(960, 52, 100).end();
    MidiSequence seq;
    std::string error;
    ASSERT_TRUE(parseMidiFile(makeSmf(1, 480, {conductor, a, b}), seq, error)) << error;
    EXPECT_EQ(seq.trackCount, 3);
    ASSERT_EQ(seq.events.size(), 4u);
    // Same tick: the earlier track first.
    EXPECT_EQ(seq.events[1].data1, 40);
    EXPECT_EQ(seq.events[2].data1, 52);
    EXPECT_EQ(seq.events[1].tick, 960u);
    ASSERT_EQ(seq.tempos.size(), 2u);
    EXPECT_DOUBLE_EQ(seq.secondsAt(480), 0.5);
    EXPECT_DOUBLE_EQ(seq.secondsAt(960), 1.5);
    EXPECT_DOUBLE_EQ(seq.secondsAt(1440), 2.5);
}

TEST(MidiFile, SmpteTimeBaseCountsTicksPerSecond) {
    TrackBuilder t;
    t.noteOn(50, 60, 100).end();
    MidiSequence seq;
    std::string error;
    // 25 frames per second, 40 ticks per frame: 1000 ticks per second.
    const std::uint16_t division = std::uint16_t((std::uint8_t(-25) << 8) | 40);
    ASSERT_TRUE(parseMidiFile(makeSmf(0, division, {t}), seq, error)) << error;
    EXPECT_EQ(seq.ticksPerQuarter, 0);
    EXPECT_DOUBLE_EQ(seq.secondsAt(50), 0.05);
}

ByteVector validFile() {
    TrackBuilder t;
    t.tempo(0, 400000).noteOn(0, 60, 100).raw(0, {0xF0, 0x03, 0x7E, 0x7F, 0xF7}).noteOff(96, 60).end();
    return makeSmf(0, 96, {t});
}

TEST(MidiFile, DamagedFilesAreRefusedWithAReason) {
    struct Case {
        const char* what;
        ByteVector bytes;
        const char* expectedPart;
    };
    auto withByte = [](size_t at, std::uint8_t v) {
        ByteVector b = validFile();
        b[at] = v;
        return b;
    };
    TrackBuilder noStatus, badData, longVlq, shortMeta, badTempo, zeroTempo, realtime;
    noStatus.raw(0, {60, 100}).end();
    badData.raw(0, {0x90, 0x80, 100}).end();
    longVlq.raw(0, {}).data = {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 100};
    shortMeta.raw(0, {0xFF, 0x01, 0x20, 'x'});
    badTempo.raw(0, {0xFF, 0x51, 0x02, 0x07, 0xA1}).end();
    zeroTempo.tempo(0, 0).end();
    realtime.raw(0, {0xF8}).end();
    ByteVector truncatedChunk = validFile();
    truncatedChunk.resize(truncatedChunk.size() - 3);
    ByteVector twoDeclared = validFile();
    twoDeclared[11] = 2;
    const Case cases[] = {
        {"empty", {}, "Not a Standard MIDI File"},
        {"wrong magic", withByte(0, 'X'), "Not a Standard MIDI File"},
        {"header length beyond the file", withByte(7, 0xFF), "bad header length"},
        {"format 2", withByte(9, 2), "Unsupported MIDI file format 2"},
        {"zero division",
         [] {
             ByteVector b = validFile();
             b[12] = b[13] = 0;
             return b;
         }(),
         "time division"},
        {"chunk longer than the file", truncatedChunk, "longer than the file"},
        {"fewer tracks than declared", twoDeclared, "2 tracks declared, 1 found"},
        {"running status without status", makeSmf(0, 96, {noStatus}), "data byte without a status"},
        {"status byte as data", makeSmf(0, 96, {badData}), "bad data byte"},
        {"delta time over four bytes", makeSmf(0, 96, {longVlq}), "bad delta time"},
        {"truncated meta event", makeSmf(0, 96, {shortMeta}), "truncated meta event"},
        {"tempo of two bytes", makeSmf(0, 96, {badTempo}), "bad tempo event"},
        {"tempo of zero", makeSmf(0, 96, {zeroTempo}), "tempo of zero"},
        {"real-time byte in a track", makeSmf(0, 96, {realtime}), "unexpected status byte"},
        {"no track at all", makeSmf(0, 96, {}), "no track"},
    };
    for (const Case& c : cases) {
        MidiSequence seq;
        seq.ticksPerQuarter = 1234; // must survive a failed parse
        std::string error;
        EXPECT_FALSE(parseMidiFile(c.bytes, seq, error)) << c.what;
        EXPECT_NE(error.find(c.expectedPart), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(seq.ticksPerQuarter, 1234) << c.what;
        EXPECT_TRUE(seq.events.empty()) << c.what;
    }
}

TEST(MidiFile, EveryTruncationAndEveryByteValueAtEveryPositionIsHandled) {
    // Not a check of results, which may be fine or refused: the reader must
    // decide without reading outside the image (run under ASan in CI) and a
    // refusal must always come with a reason.
    const ByteVector good = validFile();
    size_t refused = 0;
    for (size_t n = 0; n < good.size(); ++n) {
        MidiSequence seq;
        std::string error;
        ByteVector cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        if (!parseMidiFile(cut, seq, error)) {
            ++refused;
            EXPECT_FALSE(error.empty()) << n;
        }
    }
    // Every cut before the last track byte loses part of the declared chunk.
    EXPECT_EQ(refused, good.size());
    for (size_t at = 0; at < good.size(); ++at) {
        for (int v : {0x00, 0x7F, 0x80, 0xF0, 0xFF}) {
            ByteVector b = good;
            b[at] = std::uint8_t(v);
            MidiSequence seq;
            std::string error;
            if (!parseMidiFile(b, seq, error)) {
                EXPECT_FALSE(error.empty()) << at << "=" << v;
            }
        }
    }
}

} // namespace
} // namespace zorvane::render
