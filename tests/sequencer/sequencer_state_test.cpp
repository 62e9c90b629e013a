/*
 * Checks the byte form of the sequencer's state: the trailer with its settings, pattern bank and
 * checksum, and the bank on its own. Snapshots are encoded, changed byte by byte through the
 * offset helpers and decoded again. An edit inside the payload needs resign() afterwards if the
 * test aims at a content check, because the checksum would otherwise report the change first.
 */
#include "presets/preset_file.h"
#include "sequencer/pattern_generator.h"
#include "sequencer/sequencer_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace zorvane {
namespace {

// Each pattern starts from its own length, 16 down to 9, and its own seed, so that patterns stored
// in the wrong order show up. 3.0 / 7.0 has no exact binary form, so it comes back equal only if
// all its bits are kept.
SequencerSnapshot busySnapshot() {
    SequencerSnapshot s;
    s.settings = {1.0, 3.0 / 7.0, 0.4};
    for (int i = 0; i < kPatternCount; ++i) {
        Pattern current;
        current.length = static_cast<std::uint8_t>(16 - i);
        current.baseOctave = static_cast<std::int8_t>(1 + i % 4);
        s.patterns[static_cast<std::size_t>(i)] =
            generatePattern({Scale::Blues, 0.2, 0.4, 0.4, static_cast<std::uint32_t>(i)}, current);
    }
    return s;
}

std::vector<std::uint8_t> trailerOf(const SequencerSnapshot& s) {
    SequencerTrailerBytes bytes{};
    encodeSequencerTrailer(s, bytes);
    return {bytes.begin(), bytes.end()};
}

// Low byte first: 0x01020304 is stored as 04 03 02 01.
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

void putDouble(std::vector<std::uint8_t>& b, std::size_t at, double v) {
    std::memcpy(b.data() + at, &v, 8); // the test machines are little-endian
}

// After a change inside the payload, a checksum that matches it again, so that
// the reader's content checks are what refuses it.
void resign(std::vector<std::uint8_t>& b) {
    // The checksum follows the payload and covers it alone, not the 12 header bytes, so a changed
    // version or length needs no new one.
    put32(b, 12 + kSequencerPayloadBytes, presetCrc32({b.data() + 12, kSequencerPayloadBytes}));
}

constexpr std::size_t kBankAt = 12 + 24; // the pattern bank inside the trailer
// A pattern takes 2 bytes plus 16 steps of 4, 66 in all, after the bank's own 2 bytes: pattern 1
// begins at 36 + 2 + 66 = 104.
constexpr std::size_t patternAt(int p) { return kBankAt + 2 + static_cast<std::size_t>(p) * (2 + 16 * 4); }
constexpr std::size_t stepAt(int p, int s) { return patternAt(p) + 2 + static_cast<std::size_t>(s) * 4; }

// The 570 bytes are 12 of header (magic, version, payload length), 554 of payload and 4 of
// checksum. The payload is three doubles, 24 bytes, and a bank of 2 + 8 * 66 = 530.
TEST(SequencerState, TheTrailerRoundTrips) {
    const SequencerSnapshot s = busySnapshot();
    const auto bytes = trailerOf(s);
    ASSERT_EQ(bytes.size(), 570u);
    EXPECT_EQ(std::memcmp(bytes.data(), "QSRZ", 4), 0);
    SequencerSnapshot back;
    ASSERT_EQ(decodeSequencerTrailer(bytes, back), TrailerResult::Loaded);
    EXPECT_EQ(back, s);
    // Bytes after the trailer belong to someone else and are left alone.
    auto longer = bytes;
    longer.insert(longer.end(), {1, 2, 3});
    SequencerSnapshot again;
    EXPECT_EQ(decodeSequencerTrailer(longer, again), TrailerResult::Loaded);
    EXPECT_EQ(again, s);
}

// The result tells which check failed, and they rank magic, version, length, checksum, content. A
// length one short is thus Refused, not Damaged, and a flipped step byte is Damaged unless
// resign() makes the checksum fit. The huge length guards the arithmetic: 0xFFFFFFFF plus the 16
// bytes around the payload wraps to 15 in 32 bits.
TEST(SequencerState, EveryFaultIsTurnedAwayAsAWhole) {
    struct Case {
        const char* what;
        void (*spoil)(std::vector<std::uint8_t>&);
        TrailerResult result;
    };
    const Case cases[] = {
        {"nothing", [](auto& b) { b.clear(); }, TrailerResult::Absent},
        {"five bytes", [](auto& b) { b.resize(5); }, TrailerResult::Foreign},
        {"another magic", [](auto& b) { b[0] ^= 0x20; }, TrailerResult::Foreign},
        {"version 2", [](auto& b) { put32(b, 4, 2); }, TrailerResult::Newer},
        {"version 0", [](auto& b) { put32(b, 4, 0); }, TrailerResult::Refused},
        {"header only", [](auto& b) { b.resize(12); }, TrailerResult::Refused},
        {"length one short", [](auto& b) { put32(b, 8, kSequencerPayloadBytes - 1); }, TrailerResult::Refused},
        {"length huge", [](auto& b) { put32(b, 8, 0xFFFFFFFFu); }, TrailerResult::Refused},
        {"cut inside the patterns", [](auto& b) { b.resize(300); }, TrailerResult::Refused},
        {"cut before the checksum", [](auto& b) { b.resize(b.size() - 1); }, TrailerResult::Refused},
        {"checksum wrong", [](auto& b) { b.back() ^= 1; }, TrailerResult::Damaged},
        {"a step byte flipped", [](auto& b) { b[stepAt(2, 3)] ^= 1; }, TrailerResult::Damaged},
        {"pattern count 9",
         [](auto& b) {
             b[kBankAt] = 9;
             resign(b);
         },
         TrailerResult::Refused},
        {"step count 17",
         [](auto& b) {
             b[kBankAt + 1] = 17;
             resign(b);
         },
         TrailerResult::Refused},
        {"length 0",
         [](auto& b) {
             b[patternAt(4)] = 0;
             resign(b);
         },
         TrailerResult::Refused},
        {"length 17",
         [](auto& b) {
             b[patternAt(7)] = 17;
             resign(b);
         },
         TrailerResult::Refused},
        {"base octave 8",
         [](auto& b) {
             b[patternAt(1) + 1] = 8;
             resign(b);
         },
         TrailerResult::Refused},
        {"base octave -1",
         [](auto& b) {
             // The base octave is a signed byte, so 0xFF reads as -1.
             b[patternAt(1) + 1] = 0xFF;
             resign(b);
         },
         TrailerResult::Refused},
        {"note 12",
         [](auto& b) {
             b[stepAt(0, 5)] = 12;
             resign(b);
         },
         TrailerResult::Refused},
        {"octave shift 2",
         [](auto& b) {
             b[stepAt(3, 15) + 1] = 2;
             resign(b);
         },
         TrailerResult::Refused},
        {"step kind 3",
         [](auto& b) {
             b[stepAt(6, 0) + 2] = 3;
             resign(b);
         },
         TrailerResult::Refused},
        {"unknown step flag",
         [](auto& b) {
             b[stepAt(5, 9) + 3] |= 4;
             resign(b);
         },
         TrailerResult::Refused},
        {"a setting NaN",
         [](auto& b) {
             // NaN fails both v < 0 and v > 1, so a range check written that way would let it in.
             putDouble(b, 12, std::numeric_limits<double>::quiet_NaN());
             resign(b);
         },
         TrailerResult::Refused},
        {"a setting 1.5",
         [](auto& b) {
             putDouble(b, 20, 1.5);
             resign(b);
         },
         TrailerResult::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = trailerOf(busySnapshot());
        c.spoil(bytes);
        SequencerSnapshot kept;
        kept.patterns[0].length = 5; // a mark: anything but Loaded leaves it
        const SequencerSnapshot before = kept;
        EXPECT_EQ(decodeSequencerTrailer(bytes, kept), c.result);
        EXPECT_EQ(kept, before);
    }
}

// Both refusals, one byte short and empty, must leave the caller's bank as it was.
TEST(SequencerState, TheBankAloneRoundTripsAndRefusesShortInput) {
    const PatternBank bank = busySnapshot().patterns;
    PatternBankBytes bytes{};
    encodePatternBank(bank, bytes);
    PatternBank back{};
    ASSERT_TRUE(decodePatternBank(bytes, back));
    EXPECT_EQ(back, bank);
    PatternBank untouched{};
    EXPECT_FALSE(decodePatternBank({bytes.data(), bytes.size() - 1}, untouched));
    EXPECT_FALSE(decodePatternBank({}, untouched));
    EXPECT_EQ(untouched, PatternBank{});
}

} // namespace
} // namespace zorvane
