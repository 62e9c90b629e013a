/*
 * Checks the text notation for patterns in both directions. Accepted texts are parsed, compared
 * step by step by sounding pitch, then written out and parsed again. Refused texts must name the
 * offending step and leave the target pattern as it was. The last test pins which base octave the
 * parser picks, since each step stores only its distance from it.
 */
#include "sequencer/pattern_text.h"

#include <gtest/gtest.h>

namespace zorvane {
namespace {

// One expected step. The pitch is absolute, with C2 as 36 and twelve to the octave; ties and rests
// carry 0, which is not compared.
struct Step {
    StepKind kind;
    int pitch; // notes only
    bool accent;
    bool slide;
};

TEST(PatternText, AcceptedTextsGiveTheirSteps) {
    const StepKind N = StepKind::Note, T = StepKind::Tie, R = StepKind::Rest;
    struct Case {
        const char* text;
        std::vector<Step> steps;
    };
    // The octave number belongs to the letter, before the sharp or flat is applied: B#2 is 36 + 11
    // + 1 = 48, the pitch of C3, and Cb3 is 48 - 1 = 47.
    const Case cases[] = {
        {"C2! C2 C3~ C2 - D#2 C2! G1~",
         {{N, 36, true, false},
          {N, 36, false, false},
          {N, 48, false, true},
          {N, 36, false, false},
          {R, 0, false, false},
          {N, 39, false, false},
          {N, 36, true, false},
          {N, 31, false, true}}},
        {"Eb3 _ _~ -", {{N, 51, false, false}, {T, 0, false, false}, {T, 0, false, true}, {R, 0, false, false}}},
        {"  c2   d#2\tbb1  ", {{N, 36, false, false}, {N, 39, false, false}, {N, 34, false, false}}},
        {"C2~! C2!~", {{N, 36, true, true}, {N, 36, true, true}}},
        {"B#2 Cb3 E#2 Fb2",
         {{N, 48, false, false}, {N, 47, false, false}, {N, 41, false, false}, {N, 40, false, false}}},
        {"_ -", {{T, 0, false, false}, {R, 0, false, false}}},
        {"C0 B1", {{N, 12, false, false}, {N, 35, false, false}}},
        {"C8 B8", {{N, 108, false, false}, {N, 119, false, false}}},
        {"C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2", std::vector<Step>(16, {N, 36, false, false})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Pattern p;
        std::string message;
        ASSERT_TRUE(parsePatternText(c.text, p, message)) << message;
        ASSERT_EQ(p.length, c.steps.size());
        ASSERT_TRUE(isValidPattern(p));
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const SequencerStep& s = p.steps[i];
            EXPECT_EQ(s.kind, c.steps[i].kind) << i;
            if (s.kind == StepKind::Note) {
                EXPECT_EQ(stepPitch(p, s), c.steps[i].pitch) << i;
            }
            EXPECT_EQ(s.accent, c.steps[i].accent) << i;
            EXPECT_EQ(s.slide, c.steps[i].slide) << i;
        }
        // Written back and read again, the same pattern.
        Pattern again;
        // Patterns are compared, not texts, because a step keeps no spelling: Eb3 and D#3 are both
        // 51.
        ASSERT_TRUE(parsePatternText(patternText(p), again, message)) << patternText(p) << ": " << message;
        EXPECT_EQ(again, p) << patternText(p);
    }
}

TEST(PatternText, RefusedTextsNameTheStep) {
    struct Case {
        const char* text;
        const char* mentions;
    };
    // A step reaches one octave either side of the base. C1 to C3 fit around base 2, but C4 would
    // need two octaves up, so the fourth step is the one refused.
    const Case cases[] = {
        {"", "no steps"},
        {"   ", "no steps"},
        {"C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 D2", "step 17 \"D2\""},
        {"C2 H2", "Step 2 \"H2\""},
        {"C2 D", "Step 2 \"D\""},
        {"C2 D#", "Step 2 \"D#\""},
        {"C2 Dx2", "Step 2 \"Dx2\""},
        {"C12", "Step 1 \"C12\""},
        {"C2 -! D2", "Step 2 \"-!\" is a rest"},
        {"C2 -~", "Step 2 \"-~\" is a rest"},
        {"C2 _!", "Step 2 \"_!\" is a tie"},
        {"C2!!", "Step 1 \"C2!!\" has the same mark twice"},
        {"C2 C9", "Step 2 \"C9\""},
        {"Cb0", "Step 1 \"Cb0\""},
        {"C1 C2 C3 C4", "Step 4 \"C4\" is too far"},
        {"C2 ~", "Step 2 \"~\""},
        {"C2,D2", "Step 1 \"C2,D2\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Pattern p;
        // Gives the target something to lose: it must stay untouched even when steps before the
        // bad one, such as the C2 before H2, read well.
        p.length = 3;
        const Pattern before = p;
        std::string message;
        EXPECT_FALSE(parsePatternText(c.text, p, message));
        EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
        EXPECT_EQ(p, before);
    }
}

TEST(PatternText, TheBaseOctaveHoldsEveryNote) {
    // The lowest octave used becomes the base, unless the notes span three octaves, when the
    // middle one does: C0 with C2 gives 1. C8 gets base 7 and sits one octave above it; a text
    // without notes gets 2.
    const struct {
        const char* text;
        int base;
    } cases[] = {{"C2 C3", 2}, {"C1 C3", 2}, {"G1 C2", 1}, {"- _", 2},
                 {"C8 C8", 7}, {"C0 C0", 0}, {"C0 B1", 0}, {"C0 C2", 1}};
    for (const auto& c : cases) {
        Pattern p;
        std::string message;
        ASSERT_TRUE(parsePatternText(c.text, p, message)) << message;
        EXPECT_EQ(p.baseOctave, c.base) << c.text;
    }
}

} // namespace
} // namespace zorvane
