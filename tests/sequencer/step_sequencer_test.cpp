/*
 * Runs the step player without a processor around it and checks, to the sample, which notes it
 * starts and ends. HostClock turns a host sample count into a transport, PlayerRig feeds that to
 * the player block by block and collects the note events in heard, and the tests compare these
 * with computed times. Event times count the samples the rig has played, not the host's position,
 * so the two part ways once a test jumps. Unless a test says otherwise the clock runs at 120 BPM
 * and 48 kHz, 6000 samples a step.
 */
#include "sequencer_driver.h"

#include <gtest/gtest.h>

#include <limits>

namespace zorvane::test {
namespace {

constexpr const char* kChromatic = "C2 C#2 D2 D#2 E2 F2 F#2 G2 G#2 A2 A#2 B2 C3 C#3 D3 D#3"; // step i = note 36 + i

// The first sample at or after `numerator / denominator` of a sixteenth, exactly:
// a sixteenth lasts 60 * rate / (4 * tempo) samples, the tempo given in halves.
std::int64_t sampleOfSixteenths(std::int64_t numerator, std::int64_t denominator, std::int64_t rate,
                                std::int64_t tempoHalves) {
    // Whole numbers keep the expected sample free of rounding; the factor 2 undoes the tempo's
    // halves, and adding bottom - 1 rounds up. At 133 BPM (266 halves) and 44100 Hz the first
    // sixteenth is 5292000 / 1064 = 4973.68, so its sample is 4974. The rounding holds for
    // positions from 0 upwards.
    const std::int64_t top = numerator * 60 * rate * 2;
    const std::int64_t bottom = denominator * 4 * tempoHalves;
    return (top + bottom - 1) / bottom;
}

TEST(StepSequencer, StepsAndGatesLandOnTheirSamplesAtEveryTempo) {
    struct Case {
        std::int64_t tempoHalves; // BPM × 2
        std::int64_t rate;
        std::int32_t block;
    };
    const Case cases[] = {{240, 48000, 512}, {266, 44100, 64},   {195, 96000, 1000},
                          {348, 48000, 1},   {280, 22050, 4096}, {161, 48000, 333}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tempoHalves / 2.0 << " BPM at " << c.rate << " Hz, blocks of " << c.block);
        PlayerRig rig(static_cast<double>(c.rate));
        rig.setPattern(0, patternOf(kChromatic));
        HostClock clock{static_cast<double>(c.rate), c.tempoHalves / 2.0};
        // The run stops just before sixteenth 32, so the third bar's first note is not among the
        // events.
        const std::int64_t twoBars = sampleOfSixteenths(32, 1, c.rate, c.tempoHalves);
        rig.play(clock, 0, twoBars, c.block);

        std::vector<Heard> expected;
        for (std::int64_t k = 0; k < 32; ++k) {
            const int pitch = 36 + static_cast<int>(k % 16);
            // A note starts on sixteenth k and ends on k + 1/2, written as (2k + 1) / 2. That is
            // before the next start, so the list is in time order. Velocity and identifier are
            // filled in but not compared.
            expected.push_back({sampleOfSixteenths(k, 1, c.rate, c.tempoHalves), true, pitch, kPlainVelocity, 0});
            expected.push_back({sampleOfSixteenths(2 * k + 1, 2, c.rate, c.tempoHalves), false, pitch, 0.0, 0});
        }
        ASSERT_EQ(rig.heard.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(rig.heard[i].sample, expected[i].sample) << "event " << i;
            EXPECT_EQ(rig.heard[i].on, expected[i].on) << "event " << i;
            EXPECT_EQ(rig.heard[i].pitch, expected[i].pitch) << "event " << i;
        }
    }
}

TEST(StepSequencer, StartingInsideABarPlaysTheStepsOfThatPlace) {
    struct Case {
        double startQuarters;
        int firstStep;
        std::int64_t firstSampleAfterStart;
    };
    // 120 BPM at 48 kHz: 6000 samples a sixteenth.
    const Case cases[] = {{0.0, 0, 0}, {1.5, 6, 0}, {1.3, 6, 4800}, {4.0 + 3.76, 0, 5760}, {2.25, 9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startQuarters);
        PlayerRig rig;
        rig.setPattern(0, patternOf(kChromatic));
        const HostClock clock;
        const auto from = static_cast<std::int64_t>(c.startQuarters * 24000.0 + 0.5);
        rig.play(clock, from, 12000, 256);
        const auto on = rig.onsets();
        ASSERT_FALSE(on.empty());
        EXPECT_EQ(on[0].pitch, 36 + c.firstStep);
        EXPECT_EQ(on[0].sample, c.firstSampleAfterStart);
    }
}

// The rows stop at sixteenths 25.17, 2, 5 and 32. The first three lie inside held notes, which
// must end on the jump's own sample; the last comes after the rest in step 15, so nothing is left
// to end.
TEST(StepSequencer, AJumpEndsTheNoteAndPlaysOnAsIfTheTransportHadStartedThere) {
    struct Case {
        const char* what;
        std::int64_t jumpAt; // host samples played before the jump
        double toQuarters;   // where the host goes on from
        bool noteEndsAtJump; // the pattern holds a note at the jump
    };
    const Case cases[] = {
        {"loop from inside bar 2 back to bar 1", 24000 * 6 + 6000 * 1 + 1000, 0.0, true},
        {"relocation forward inside a bar", 12000, 6.5, true},
        {"half a step back", 30000, 30000 / 24000.0 - 0.125, true},
        {"loop end on a bar line back to the loop start", 24000 * 8, 4.0, false},
    };
    // Long notes, so that one always sounds: every step ties into the next but the last.
    const Pattern held = patternOf("C2 _ _ D2 _ _ E2 _ _ F2 _ _ G2 _ _ -");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerRig rig;
        rig.setPattern(0, held);
        const HostClock clock;
        rig.play(clock, 0, c.jumpAt, 500);
        const std::size_t before = rig.heard.size();
        const auto target = static_cast<std::int64_t>(c.toQuarters * 24000.0 + 0.5);
        rig.play(clock, target, 48000, 500);

        // The yardstick is a second player that starts at the target without any past. Its events
        // are counted from 0, hence the subtraction of jumpAt in the comparison.
        PlayerRig fresh;
        fresh.setPattern(0, held);
        fresh.play(clock, target, 48000, 500);

        std::vector<Heard> after(rig.heard.begin() + static_cast<std::ptrdiff_t>(before), rig.heard.end());
        if (c.noteEndsAtJump) {
            ASSERT_FALSE(after.empty());
            EXPECT_FALSE(after[0].on);
            EXPECT_EQ(after[0].sample, c.jumpAt);
            after.erase(after.begin());
        }
        ASSERT_EQ(after.size(), fresh.heard.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].sample - c.jumpAt, fresh.heard[i].sample) << "event " << i;
            EXPECT_EQ(after[i].on, fresh.heard[i].on) << "event " << i;
            EXPECT_EQ(after[i].pitch, fresh.heard[i].pitch) << "event " << i;
        }
    }
}

// The wobble is 3e-6 * 24000 = 0.07 of a sample. Block 50 begins at sample 24000 and reports
// 1.000003 quarters, just past the start of sixteenth 4, which must still be played; block 25
// reports a place just before sixteenth 2, which must not be played twice. One bar gives 16 notes,
// 32 events.
TEST(StepSequencer, PositionsThatDriftByRoundingAreNoJump) {
    PlayerRig rig;
    rig.setPattern(0, patternOf(kChromatic));
    HostClock clock;
    // A host whose positions wobble by a few millionths of a quarter note.
    for (std::int64_t b = 0; b < 96000 / 480; ++b) {
        SequencerTransport t = clock.at(b * 480);
        t.position += (b % 2 == 0 ? 3e-6 : -3e-6);
        rig.block(t, 480);
    }
    EXPECT_EQ(rig.onsets().size(), 16u);
    EXPECT_EQ(rig.heard.size(), 32u);
}

// Swing is the first sixteenth's share of a pair in percent. A pair lasts 12000 samples, so 54
// puts the second at 6480, a delay of 480. Values above 75 count as 75, as the 90 row shows.
TEST(StepSequencer, SwingDelaysTheEvenSixteenths) {
    struct Case {
        double swing;
        std::int64_t delay; // samples at 120 BPM, 48 kHz
    };
    const Case cases[] = {{50.0, 0}, {54.0, 480}, {60.0, 1200}, {66.0, 1920}, {75.0, 3000}, {90.0, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swing);
        PlayerRig rig;
        rig.setPattern(0, patternOf(kChromatic));
        rig.player.setControls(true, 0, c.swing);
        rig.play(HostClock{}, 0, 96000, 512);
        const auto on = rig.onsets();
        ASSERT_EQ(on.size(), 16u);
        for (std::int64_t k = 0; k < 16; ++k) {
            const std::int64_t straight = 6000 * k;
            EXPECT_EQ(on[static_cast<std::size_t>(k)].sample, k % 2 == 0 ? straight : straight + c.delay) << k;
        }
        // A swung step sounds for half of its shortened time.
        std::int64_t secondOff = -1;
        for (const Heard& h : rig.heard)
            if (!h.on && h.pitch == 37) secondOff = h.sample;
        // Note 37 is step 1. At swing 66 it starts at 7920 and has 4080 samples until step 2, so
        // it ends 2040 later, at 9960.
        EXPECT_EQ(secondOff, 6000 + c.delay + (6000 - c.delay) / 2);
    }
}

// A plain note lasts half a step. A tie carries it on to the middle of the last tied step: C2 _ _
// ends at 12000 + 3000. A slide stretches it to the next step's start, where the new note-on comes
// before the old note-off, the overlap a legato voice needs. Before a rest a slid note just fills
// its step, and a tie after a rest has nothing to hold and stays silent.
TEST(StepSequencer, SlidesOverlapTiesHoldAndRestsEnd) {
    struct Expected {
        std::int64_t sample;
        bool on;
        int pitch;
    };
    struct Case {
        const char* pattern;
        std::vector<Expected> events; // of the first four steps, 6000 samples each
    };
    const Case cases[] = {
        {"C2 D2 - -", {{0, true, 36}, {3000, false, 36}, {6000, true, 38}, {9000, false, 38}}},
        {"C2~ D2 - -", {{0, true, 36}, {6000, true, 38}, {6000, false, 36}, {9000, false, 38}}},
        {"C2 _ _ -", {{0, true, 36}, {15000, false, 36}}},
        {"C2~ - - -", {{0, true, 36}, {6000, false, 36}}},
        {"C2 _~ D2 -", {{0, true, 36}, {12000, true, 38}, {12000, false, 36}, {15000, false, 38}}},
        {"- _ C2 -", {{12000, true, 36}, {15000, false, 36}}},
        {"C2~ D2~ E2~ -",
         {{0, true, 36},
          {6000, true, 38},
          {6000, false, 36},
          {12000, true, 40},
          {12000, false, 38},
          {18000, false, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        PlayerRig rig;
        rig.setPattern(0, patternOf(c.pattern));
        rig.play(HostClock{}, 0, 24000, 700);
        ASSERT_EQ(rig.heard.size(), c.events.size());
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            EXPECT_EQ(rig.heard[i].sample, c.events[i].sample) << "event " << i;
            EXPECT_EQ(rig.heard[i].on, c.events[i].on) << "event " << i;
            EXPECT_EQ(rig.heard[i].pitch, c.events[i].pitch) << "event " << i;
        }
    }
}

// The order is on, on, off, off, with both starts carrying identifiers of their own. They must not
// be negative, because -1 is used for a note without one.
TEST(StepSequencer, ASlideBetweenEqualNotesKeepsTheSecondOn) {
    // The engine matches a note-off by its identifier: the first note's end must not
    // end the second, which has the same key.
    PlayerRig rig;
    rig.setPattern(0, patternOf("C2~ C2 - -"));
    rig.play(HostClock{}, 0, 24000, 512);
    ASSERT_EQ(rig.heard.size(), 4u);
    const Heard& first = rig.heard[0];
    const Heard& second = rig.heard[1];
    const Heard& firstEnd = rig.heard[2];
    EXPECT_TRUE(second.on);
    EXPECT_NE(second.noteId, first.noteId);
    EXPECT_FALSE(firstEnd.on);
    EXPECT_EQ(firstEnd.noteId, first.noteId);
    EXPECT_EQ(rig.heard[3].noteId, second.noteId);
    EXPECT_GE(first.noteId, 0);
    EXPECT_GE(second.noteId, 0);
}

// The five steps give four starts, as the tie under D2 starts nothing.
TEST(StepSequencer, AccentedStepsPlayAtFullVelocity) {
    PlayerRig rig;
    rig.setPattern(0, patternOf("C2! C2 D2~! _ E2"));
    rig.play(HostClock{}, 0, 30000, 512);
    const auto on = rig.onsets();
    ASSERT_EQ(on.size(), 4u);
    EXPECT_EQ(on[0].velocity, 1.0);
    EXPECT_EQ(on[1].velocity, 0.6);
    EXPECT_EQ(on[2].velocity, 1.0);
    EXPECT_EQ(on[3].velocity, 0.6);
}

// The shift is the most recent key still held, minus 48. With 60 and then 43 down it is -5;
// releasing 43 falls back to 60 and gives 12. With no key down it is 0. keyOn() and keyOff()
// return false here, which tells the caller to keep the key from the engine.
TEST(StepSequencer, TheKeyHeldLastTransposesFromC3) {
    struct Case {
        std::vector<int> keys; // pressed in this order, all held
        int releaseKey;        // released before the notes, -1 for none
        int transposition;
    };
    const Case cases[] = {{{48}, -1, 0},      {{51}, -1, 3}, {{36}, -1, -12}, {{60, 43}, -1, -5},
                          {{60, 43}, 43, 12}, {{55}, 55, 0}, {{}, -1, 0}};
    for (const Case& c : cases) {
        PlayerRig rig;
        rig.setPattern(0, patternOf("C2 D2 - -"));
        for (int k : c.keys)
            EXPECT_FALSE(rig.player.keyOn(k, -1)) << "a key played while the sequencer is on";
        if (c.releaseKey >= 0) {
            EXPECT_FALSE(rig.player.keyOff(c.releaseKey, -1));
        }
        EXPECT_EQ(rig.player.transposition(), c.transposition);
        rig.play(HostClock{}, 0, 12000, 512);
        const auto on = rig.onsets();
        ASSERT_EQ(on.size(), 2u);
        EXPECT_EQ(on[0].pitch, 36 + c.transposition);
        EXPECT_EQ(on[1].pitch, 38 + c.transposition);
    }
}

// The pitch is moved by as many octaves as it takes to reach 0 to 127, so the note name survives.
// B8 is 119 and key 127 adds 79: 198 needs six octaves off and becomes 126. C0 is 12 and key 0
// takes away 48: -36 needs three octaves up and becomes 0.
TEST(StepSequencer, TransposedNotesStayInTheMidiRangeByWholeOctaves) {
    struct Case {
        const char* pattern;
        int key;
        int pitch;
    };
    const Case cases[] = {{"B8", 127, 119 + 79 - 72}, {"C0", 0, 0}, {"C0", 1, 1}, {"G4", 110, 67 + 62 - 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pattern << " with key " << c.key);
        PlayerRig rig;
        rig.setPattern(0, patternOf(c.pattern));
        rig.player.keyOn(c.key, -1);
        rig.play(HostClock{}, 0, 6000, 512);
        const auto on = rig.onsets();
        ASSERT_EQ(on.size(), 1u);
        EXPECT_EQ(on[0].pitch, c.pitch);
    }
}

// The note-off must carry the pitch the note started with. Transposed anew it would name 41, a key
// that was not started, and C2 would hang.
TEST(StepSequencer, ANewKeyTransposesTheNextNoteNotTheSoundingOne) {
    PlayerRig rig;
    rig.setPattern(0, patternOf("C2 _ D2 -"));
    rig.play(HostClock{}, 0, 3000, 512);
    rig.player.keyOn(53, -1);
    rig.play(HostClock{}, 3000, 21000, 512);
    const auto on = rig.onsets();
    ASSERT_EQ(on.size(), 2u);
    EXPECT_EQ(on[0].pitch, 36);
    EXPECT_EQ(on[1].pitch, 38 + 5);
    // The sounding note is held on through its tie, untouched.
    ASSERT_EQ(rig.heard.size(), 4u);
    EXPECT_EQ(rig.heard[1].pitch, 36);
    EXPECT_FALSE(rig.heard[1].on);
    EXPECT_EQ(rig.heard[1].sample, 9000);
}

// While off, the player lets keys through but still remembers them with their identifiers. It
// needs both when switched on: the identifiers to end keys 50 and 57 in the engine, and the last
// key to transpose by 57 - 48 = 9. Key 55 was released in between and gets no second note-off.
TEST(StepSequencer, KeysPassWhileOffAndEndWhenSwitchedOn) {
    PlayerRig rig(48000.0, false);
    rig.setPattern(0, patternOf("C2 - - -"));
    EXPECT_TRUE(rig.player.keyOn(50, 7));
    EXPECT_TRUE(rig.player.keyOn(55, -1));
    EXPECT_TRUE(rig.player.keyOff(55, -1));
    EXPECT_TRUE(rig.player.keyOn(57, 9));
    rig.play(HostClock{}, 0, 6000, 512);
    EXPECT_TRUE(rig.heard.empty()) << "the sequencer played while off";

    rig.player.setControls(true, 0, 50.0);
    rig.play(HostClock{}, 6000, 24000, 512);
    // The two keys still down end at once; the pattern goes on transposed by the later one.
    ASSERT_GE(rig.heard.size(), 3u);
    EXPECT_FALSE(rig.heard[0].on);
    EXPECT_EQ(rig.heard[0].pitch, 50);
    EXPECT_EQ(rig.heard[0].noteId, 7);
    EXPECT_FALSE(rig.heard[1].on);
    EXPECT_EQ(rig.heard[1].pitch, 57);
    EXPECT_EQ(rig.heard[1].noteId, 9);
    EXPECT_EQ(rig.heard[0].sample, 6000);
    EXPECT_EQ(rig.heard[2].pitch, 36 + 57 - 48);
    EXPECT_TRUE(rig.heard[2].on);
}

// Sample 9000 lies in the middle of the ties, which would have held C2 until 21000.
TEST(StepSequencer, SwitchedOffTheSoundingNoteEndsAtOnce) {
    PlayerRig rig;
    rig.setPattern(0, patternOf("C2 _ _ _"));
    rig.play(HostClock{}, 0, 9000, 512);
    ASSERT_EQ(rig.heard.size(), 1u);
    rig.player.setControls(false, 0, 50.0);
    rig.play(HostClock{}, 9000, 24000, 512);
    ASSERT_EQ(rig.heard.size(), 2u);
    EXPECT_FALSE(rig.heard[1].on);
    EXPECT_EQ(rig.heard[1].sample, 9000);
    EXPECT_EQ(rig.player.playingStep(), -1);
}

// A bar is 96000 samples, and the change comes at 60000. The steps left in bar 1 stay on pattern 0
// and the next 8 play pattern 1, 24 starts in all over one and a half bars.
TEST(StepSequencer, ANewPatternWaitsForTheBarLine) {
    PlayerRig rig;
    rig.setPattern(0, patternOf("C2 C2 C2 C2"));
    rig.setPattern(1, patternOf("G2 G2 G2 G2"));
    const HostClock clock;
    rig.play(clock, 0, 60000, 512); // into the middle of bar 1
    rig.player.setControls(true, 1, 50.0);
    EXPECT_EQ(rig.player.activePattern(), 0);
    rig.play(clock, 60000, 96000 + 48000 - 60000, 512);
    for (const Heard& h : rig.onsets())
        EXPECT_EQ(h.pitch, h.sample < 96000 ? 36 : 43) << h.sample;
    EXPECT_EQ(rig.onsets().size(), 24u);
    EXPECT_EQ(rig.player.activePattern(), 1);

    // After a stop the transport's restart takes the chosen pattern at once.
    SequencerTransport stopped = clock.at(0);
    stopped.playing = false;
    rig.block(stopped, 512);
    rig.player.setControls(true, 0, 50.0);
    const std::size_t before = rig.onsets().size();
    // Position 36000 is step 6, well inside a bar, so the C2 shows that a restart does not wait
    // for the bar line.
    rig.play(clock, 36000, 6000, 512);
    ASSERT_EQ(rig.onsets().size(), before + 1);
    EXPECT_EQ(rig.onsets().back().pitch, 36);
}

// When D2 starts, the player has to look ahead into pattern 1, which takes over at the bar line.
// There step 0 is a tie, so D2 lasts to the middle of that step, 99000. Judged by pattern 0, whose
// step 0 is a new note, it would end at 93000.
TEST(StepSequencer, ATieAcrossTheBarLineLooksAtTheNextBarsPattern) {
    PlayerRig rig;
    Pattern first = patternOf("C2 - - - - - - - - - - - - - - D2");
    Pattern second = patternOf("_ - - -");
    rig.setPattern(0, first);
    rig.setPattern(1, second);
    rig.play(HostClock{}, 0, 90000, 512);
    rig.player.setControls(true, 1, 50.0);
    rig.play(HostClock{}, 90000, 30000, 512);
    // D2 starts at 90000 and is tied over the bar line into the next bar's first step.
    std::int64_t end = -1;
    for (const Heard& h : rig.heard)
        if (!h.on && h.pitch == 38) end = h.sample;
    EXPECT_EQ(end, 96000 + 3000);
}

// C2 is sounding when the transport goes bad, so the player must send one note-off on the first
// bad block and then nothing more. Finite but absurd values are turned away like NaN. The last
// event falls at 3000 + 20 * 500 = 13000, where the clock returns at sixteenth 4, step 0 of the
// pattern.
TEST(StepSequencer, BadTransportsSilenceItSafely) {
    struct Case {
        const char* what;
        void (*spoil)(SequencerTransport&);
    };
    const Case cases[] = {
        {"stopped", [](SequencerTransport& t) { t.playing = false; }},
        {"no tempo", [](SequencerTransport& t) { t.tempoValid = false; }},
        {"tempo 0", [](SequencerTransport& t) { t.tempo = 0.0; }},
        {"tempo NaN", [](SequencerTransport& t) { t.tempo = std::numeric_limits<double>::quiet_NaN(); }},
        {"tempo negative", [](SequencerTransport& t) { t.tempo = -120.0; }},
        {"tempo infinite", [](SequencerTransport& t) { t.tempo = std::numeric_limits<double>::infinity(); }},
        {"tempo absurd", [](SequencerTransport& t) { t.tempo = 1e7; }},
        {"no position", [](SequencerTransport& t) { t.positionValid = false; }},
        {"position NaN", [](SequencerTransport& t) { t.position = std::numeric_limits<double>::quiet_NaN(); }},
        {"position huge", [](SequencerTransport& t) { t.position = 1e12; }},
        {"no transport at all", [](SequencerTransport& t) { t = SequencerTransport{}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerRig rig;
        rig.setPattern(0, patternOf("C2 _ _ _"));
        const HostClock clock;
        rig.play(clock, 0, 3000, 500);
        ASSERT_EQ(rig.heard.size(), 1u);
        for (int b = 0; b < 20; ++b) {
            SequencerTransport t = clock.at(3000 + b * 500);
            c.spoil(t);
            rig.block(t, 500);
        }
        ASSERT_EQ(rig.heard.size(), 2u) << "played on a transport it cannot use";
        EXPECT_FALSE(rig.heard[1].on);
        EXPECT_EQ(rig.heard[1].sample, 3000);
        EXPECT_EQ(rig.player.playingStep(), -1);
        // A good transport again: it picks up where the host is.
        rig.play(clock, 24000, 6000, 500);
        ASSERT_EQ(rig.heard.size(), 3u);
        EXPECT_TRUE(rig.heard[2].on);
        EXPECT_EQ(rig.heard[2].sample, 13000);
    }
}

// The ties keep C2 from ending within these short blocks, so a jump that forgot the note-off would
// push the count to 2. Positions 0.0 and 1.0 are sixteenths 0 and 4, both step 0 of the four-step
// pattern, which is why all 50 blocks start a note.
TEST(StepSequencer, HostsThatGoBackEveryBlockNeverPileUpNotes) {
    struct Case {
        const char* what;
        double (*position)(int block);
        std::size_t onsets;
    };
    const Case cases[] = {
        // Within the jump tolerance: the player waits for the position to reach its next step.
        {"stuck on one position", [](int) { return 0.0; }, 1},
        // A beat back every other block: every block is a jump, and starts the step there.
        {"a beat back and forth", [](int b) { return b % 2 == 0 ? 0.0 : 1.0; }, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerRig rig;
        rig.setPattern(0, patternOf("C2 _ _ _"));
        for (int b = 0; b < 50; ++b) {
            SequencerTransport t = HostClock{}.at(0);
            t.position = c.position(b);
            rig.block(t, 256);
        }
        int sounding = 0;
        for (const Heard& h : rig.heard) {
            sounding += h.on ? 1 : -1;
            EXPECT_GE(sounding, 0);
            EXPECT_LE(sounding, 1);
        }
        EXPECT_EQ(rig.onsets().size(), c.onsets);
    }
}

// In the chromatic pattern a bar line in the wrong place would show as a wrong pitch. The run
// starts at 3000, half a step in, so the bars have to be worked out from the position and not from
// the first block. A bar start 9 quarters back is more than two 4/4 bars old.
TEST(StepSequencer, NonsenseBarsAndSignaturesFallBackToFourFour) {
    struct Case {
        const char* what;
        void (*spoil)(SequencerTransport&);
    };
    const Case cases[] = {
        {"denominator 0", [](SequencerTransport& t) { t.denominator = 0; }},
        {"denominator 3", [](SequencerTransport& t) { t.denominator = 3; }},
        {"numerator 0", [](SequencerTransport& t) { t.numerator = 0; }},
        {"numerator 1000", [](SequencerTransport& t) { t.numerator = 1000; }},
        {"no signature", [](SequencerTransport& t) { t.signatureValid = false; }},
        {"bar after the position", [](SequencerTransport& t) { t.barStart = t.position + 1.0; }},
        {"bar long ago", [](SequencerTransport& t) { t.barStart = t.position - 9.0; }},
        {"bar NaN", [](SequencerTransport& t) { t.barStart = std::numeric_limits<double>::quiet_NaN(); }},
    };
    PlayerRig reference;
    reference.setPattern(0, patternOf(kChromatic));
    reference.play(HostClock{}, 3000, 96000 * 2, 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerRig rig;
        rig.setPattern(0, patternOf(kChromatic));
        for (std::int64_t at = 3000; at < 3000 + 96000 * 2; at += 500) {
            SequencerTransport t = HostClock{}.at(at);
            c.spoil(t);
            rig.block(t, 500);
        }
        ASSERT_EQ(rig.heard.size(), reference.heard.size());
        for (std::size_t i = 0; i < rig.heard.size(); ++i) {
            EXPECT_EQ(rig.heard[i].sample, reference.heard[i].sample) << i;
            EXPECT_EQ(rig.heard[i].pitch, reference.heard[i].pitch) << i;
        }
    }
}

// A bar has numerator * 16 / denominator steps, so 7/8 has 14. Shorter bars cut the pattern off;
// in 5/4 steps 16 to 19 repeat the first four before the next bar begins again at step 0.
TEST(StepSequencer, EachBarStartsThePatternAgain) {
    struct Case {
        std::int32_t numerator, denominator;
        int stepsPerBar;
    };
    const Case cases[] = {{4, 4, 16}, {3, 4, 12}, {7, 8, 14}, {6, 8, 12}, {5, 4, 20}, {2, 2, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominator);
        PlayerRig rig;
        rig.setPattern(0, patternOf(kChromatic));
        HostClock clock;
        clock.numerator = c.numerator;
        clock.denominator = c.denominator;
        rig.play(clock, 0, 6000LL * c.stepsPerBar * 2, 512);
        const auto on = rig.onsets();
        ASSERT_EQ(on.size(), static_cast<std::size_t>(2 * c.stepsPerBar));
        for (int i = 0; i < 2 * c.stepsPerBar; ++i) {
            const int inBar = i % c.stepsPerBar;
            EXPECT_EQ(on[static_cast<std::size_t>(i)].pitch, 36 + inBar % 16) << i;
        }
    }
}

// Sixteen steps hold the three-step pattern five times and one step over. The bar line then
// restarts it, which gives the two 36s in a row.
TEST(StepSequencer, ShortPatternsRepeatInsideTheBar) {
    PlayerRig rig;
    rig.setPattern(0, patternOf("C2 D2 E2"));
    rig.play(HostClock{}, 0, 96000 + 12000, 512);
    const auto on = rig.onsets();
    ASSERT_EQ(on.size(), 18u);
    const int expected[] = {36, 38, 40, 36, 38, 40, 36, 38, 40, 36, 38, 40, 36, 38, 40, 36, 36, 38};
    for (std::size_t i = 0; i < on.size(); ++i)
        EXPECT_EQ(on[i].pitch, expected[i]) << i;
}

// The index counts within the pattern's six steps, so k = 6 reports 0.
TEST(StepSequencer, ReportsThePlayingStep) {
    PlayerRig rig;
    rig.setPattern(0, patternOf("C2 - D2 - E2 _"));
    EXPECT_EQ(rig.player.playingStep(), -1);
    const HostClock clock;
    // Rests and ties are steps too; the block that holds step k ends before step k + 1.
    for (int k = 0; k < 8; ++k) {
        rig.play(clock, 6000LL * k, 6000, 6000);
        EXPECT_EQ(rig.player.playingStep(), k % 6) << k;
    }
}

// Hosts may call with zero samples, and a stop that arrives this way must not leave the note
// hanging.
TEST(StepSequencer, AnEmptyBlockStillEndsTheNote) {
    PlayerRig rig;
    rig.setPattern(0, patternOf("C2 _ _ _"));
    rig.play(HostClock{}, 0, 1000, 1000);
    SequencerTransport stopped = HostClock{}.at(1000);
    stopped.playing = false;
    rig.block(stopped, 0);
    ASSERT_EQ(rig.heard.size(), 2u);
    EXPECT_FALSE(rig.heard[1].on);
}

} // namespace
} // namespace zorvane::test
