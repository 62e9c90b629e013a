/*
 * Runs generatePattern over many seeds and checks what it returns: the result depends on the
 * settings and on the current pattern's length and base octave, its notes stay in the scale, and
 * its rests, accents and slides come as often as asked. A single pattern proves little about
 * chance, so the density and octave tests pool the steps of 1000 or more seeds before they compare
 * shares. Seeds are fixed loop counters, so a failure repeats on the next run.
 */
#include "sequencer/pattern_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace zorvane {
namespace {

Pattern sixteenSteps() {
    Pattern p;
    p.length = 16;
    return p;
}

TEST(PatternGenerator, TheSameSeedGivesTheSamePatternAndOthersDiffer) {
    GeneratorSettings settings;
    settings.seed = 1234;
    const Pattern first = generatePattern(settings, sixteenSteps());
    EXPECT_EQ(generatePattern(settings, sixteenSteps()), first);
    // The current pattern's steps play no part, only its length and base octave.
    Pattern busy = sixteenSteps();
    // Loud filler: every step becomes an accented, sliding note, so anything taken over from the
    // current steps would show in the comparison.
    for (SequencerStep& s : busy.steps)
        s = {5, 1, StepKind::Note, true, true};
    EXPECT_EQ(generatePattern(settings, busy), first);

    std::set<std::string> distinct;
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        settings.seed = seed;
        const Pattern p = generatePattern(settings, sixteenSteps());
        std::string key;
        for (const SequencerStep& s : p.steps)
            key += std::to_string(s.note) + std::to_string(static_cast<int>(s.kind)) + std::to_string(s.octave);
        // Accents and slides are left out of the key, so two seeds count as different only by
        // note, kind or octave. Twenty seeds must give at least 19 keys, which leaves room for one
        // chance repeat.
        distinct.insert(key);
    }
    EXPECT_GE(distinct.size(), 19u);
}

TEST(PatternGenerator, KeepsTheLengthAndBaseOctave) {
    const struct {
        int length;
        int baseOctave;
    } cases[] = {{16, 2}, {1, 0}, {7, 7}, {12, 3}};
    for (const auto& c : cases) {
        Pattern current;
        current.length = static_cast<std::uint8_t>(c.length);
        current.baseOctave = static_cast<std::int8_t>(c.baseOctave);
        const Pattern p = generatePattern(GeneratorSettings{}, current);
        EXPECT_EQ(p.length, c.length);
        EXPECT_EQ(p.baseOctave, c.baseOctave);
        // For length 7 this looks at index 7 and up. With length 16 it begins at index 16.
        for (int i = c.length; i < kMaxPatternSteps; ++i)
            EXPECT_EQ(p.steps[static_cast<std::size_t>(i)].kind, StepKind::Rest) << "beyond the length: " << i;
    }
}

TEST(PatternGenerator, PatternsArePlayableAndStayInTheScale) {
    for (const ScaleSpec& scale : kScales) {
        SCOPED_TRACE(scale.name);
        std::set<int> pitchClasses;
        for (std::uint32_t seed = 0; seed < 300; ++seed) {
            GeneratorSettings settings{scale.scale, 0.3, 0.3, 0.3, seed};
            const Pattern p = generatePattern(settings, sixteenSteps());
            // Fatal, unlike the checks after it, because they index by the length and shift by the
            // note.
            ASSERT_TRUE(isValidPattern(p));
            EXPECT_EQ(p.steps[0].kind, StepKind::Note) << "seed " << seed;
            for (int i = 1; i < p.length; ++i) {
                const SequencerStep& s = p.steps[static_cast<std::size_t>(i)];
                const SequencerStep& before = p.steps[static_cast<std::size_t>(i - 1)];
                // A tie holds the step before it, so after a rest it would have nothing to hold.
                // The loop starts at 1 because it looks back one step.
                EXPECT_FALSE(s.kind == StepKind::Tie && before.kind == StepKind::Rest)
                    << "seed " << seed << " step " << i;
                if (s.kind == StepKind::Rest) {
                    EXPECT_FALSE(s.accent || s.slide);
                }
            }
            for (const SequencerStep& s : p.steps) {
                if (s.kind != StepKind::Note) continue;
                // Bit n of the mask stands for note n: note 3 is in the scale when the mask has
                // bit 8 (1 shifted left by 3) set.
                EXPECT_TRUE(scale.degreeMask & (1u << s.note)) << "note " << int(s.note) << " seed " << seed;
                pitchClasses.insert(s.note);
            }
        }
        // Over many patterns every note of the scale turns up.
        EXPECT_EQ(static_cast<int>(pitchClasses.size()), std::popcount(scale.degreeMask));
    }
}

TEST(PatternGenerator, DensitiesSetTheShareOfRestsAccentsAndSlides) {
    struct Case {
        double rests, accents, slides;
    };
    // With rests at 1.0 the first step is still a note, so 2000 seeds leave 2000 notes and none of
    // the divisions below is by zero.
    const Case cases[] = {{0.0, 0.0, 0.0}, {0.2, 0.25, 0.2}, {0.5, 0.5, 0.5}, {0.1, 0.9, 0.7}, {1.0, 1.0, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rests << " " << c.accents << " " << c.slides);
        int afterFirst = 0, rests = 0, notes = 0, accents = 0, sounding = 0, slides = 0;
        for (std::uint32_t seed = 0; seed < 2000; ++seed) {
            const Pattern p = generatePattern({Scale::Minor, c.rests, c.accents, c.slides, seed}, sixteenSteps());
            for (int i = 0; i < p.length; ++i) {
                const SequencerStep& s = p.steps[static_cast<std::size_t>(i)];
                // The first step is never a rest, so it stays out of the rest share. Counted in, a
                // density of 1.0 would measure 15/16 = 0.9375 and miss the tolerance of 0.02.
                if (i > 0) {
                    ++afterFirst;
                    rests += s.kind == StepKind::Rest;
                }
                if (s.kind == StepKind::Note) {
                    ++notes;
                    accents += s.accent;
                }
                // Slides are measured against notes and ties together, accents against notes
                // alone.
                if (s.kind != StepKind::Rest) {
                    ++sounding;
                    slides += s.slide;
                }
            }
        }
        EXPECT_NEAR(static_cast<double>(rests) / afterFirst, c.rests, 0.02);
        EXPECT_NEAR(static_cast<double>(accents) / notes, c.accents, 0.02);
        EXPECT_NEAR(static_cast<double>(slides) / sounding, c.slides, 0.02);
    }
}

TEST(PatternGenerator, LinesSpanAboutAnOctaveWithOccasionalJumps) {
    int notes = 0, down = 0, up = 0;
    for (std::uint32_t seed = 0; seed < 1000; ++seed) {
        const Pattern p = generatePattern({Scale::Phrygian, 0.0, 0.2, 0.2, seed}, sixteenSteps());
        for (const SequencerStep& s : p.steps) {
            // With no rests asked for, this passes over the ties, whose octave says nothing about
            // a jump.
            if (s.kind != StepKind::Note) continue;
            ++notes;
            down += s.octave < 0;
            up += s.octave > 0;
        }
    }
    const double downShare = static_cast<double>(down) / notes;
    const double upShare = static_cast<double>(up) / notes;
    // Jumps are the exception, yet they come: both ways, more often up (the root's
    // octave and the upward jumps).
    EXPECT_GT(downShare, 0.02);
    EXPECT_LT(downShare, 0.1);
    EXPECT_GT(upShare, downShare);
    EXPECT_LT(upShare + downShare, 0.35);
}

TEST(PatternGenerator, DensitiesOutsideTheirRangeAreSafe) {
    // NaN compares false with every number, so a limit written as a plain comparison can let it
    // through. Only a valid pattern that starts with a note is asked for here, not which density
    // takes the odd value's place.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const GeneratorSettings odd[] = {{Scale::Blues, nan, nan, nan, 3},
                                     {Scale::Blues, -1.0, 2.0, -5.0, 3},
                                     {static_cast<Scale>(200), 0.2, 0.2, 0.2, 3}};
    for (const GeneratorSettings& s : odd) {
        const Pattern p = generatePattern(s, sixteenSteps());
        EXPECT_TRUE(isValidPattern(p));
        EXPECT_EQ(p.steps[0].kind, StepKind::Note);
    }
}

} // namespace
} // namespace zorvane
