/*
 * Checks the conversions between normalized values and what the user sees or types, without a
 * controller or processor. Formatting accepts every number, while parsing may refuse a text. Step
 * and pattern indexes must survive the way to a normalized value and back, and the lookup by id
 * must agree with the spec table.
 */
#include "sequencer/sequencer_params.h"

#include <gtest/gtest.h>

#include <limits>

namespace zorvane {
namespace {

TEST(SequencerParams, ValuesShowAsTheirTexts) {
    // Swing runs from 50 to 75 %, so 0.4 is 50 + 0.4 * 25 = 60. A pattern value of 0.5 lies
    // between indexes 3 and 4 and goes to 4, shown as "5". NaN falls to the low end and 7.0 is
    // held at the top.
    const struct {
        SequencerParamId id;
        double normalized;
        const char* text;
    } cases[] = {
        {SequencerParamId::Sequencer, 0.0, "OFF"},
        {SequencerParamId::Sequencer, 0.49, "OFF"},
        {SequencerParamId::Sequencer, 0.5, "ON"},
        {SequencerParamId::Sequencer, 1.0, "ON"},
        {SequencerParamId::Pattern, 0.0, "1"},
        {SequencerParamId::Pattern, 3.0 / 7.0, "4"},
        {SequencerParamId::Pattern, 1.0, "8"},
        {SequencerParamId::Pattern, 0.5, "5"},
        {SequencerParamId::Swing, 0.0, "50 %"},
        {SequencerParamId::Swing, 0.4, "60 %"},
        {SequencerParamId::Swing, 1.0, "75 %"},
        {SequencerParamId::PlayingStep, 0.0, "-"},
        {SequencerParamId::PlayingStep, 1.0 / 16, "1"},
        {SequencerParamId::PlayingStep, 1.0, "16"},
        {SequencerParamId::Swing, std::numeric_limits<double>::quiet_NaN(), "50 %"},
        {SequencerParamId::Pattern, 7.0, "8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatSequencerParam(c.id, c.normalized), c.text) << c.text;
}

TEST(SequencerParams, TypedTextsBecomeValues) {
    // An empty optional means the text is refused. Swing pulls 90 % back to its top of 75 %, but
    // pattern 9 is refused, not turned into 8.
    const struct {
        SequencerParamId id;
        const char* text;
        std::optional<double> normalized;
    } cases[] = {
        {SequencerParamId::Sequencer, "ON", 1.0}, {SequencerParamId::Sequencer, " off ", 0.0},
        {SequencerParamId::Sequencer, "yes", {}}, {SequencerParamId::Pattern, "1", 0.0},
        {SequencerParamId::Pattern, "8", 1.0},    {SequencerParamId::Pattern, "3", 2.0 / 7.0},
        {SequencerParamId::Pattern, "9", {}},     {SequencerParamId::Pattern, "2.5", {}},
        {SequencerParamId::Pattern, "0", {}},     {SequencerParamId::Swing, "60 %", 0.4},
        {SequencerParamId::Swing, "60", 0.4},     {SequencerParamId::Swing, "90 %", 1.0},
        {SequencerParamId::Swing, "fast", {}},    {SequencerParamId::Swing, "60 Hz", {}},
        {SequencerParamId::PlayingStep, "3", {}},
    };
    for (const auto& c : cases) {
        const auto parsed = parseSequencerParamText(c.id, c.text);
        // Fatal, so that both optionals are known to hold a value before they are read below.
        ASSERT_EQ(parsed.has_value(), c.normalized.has_value()) << c.text;
        if (parsed) {
            EXPECT_NEAR(*parsed, *c.normalized, 1e-12) << c.text;
        }
    }
}

TEST(SequencerParams, PlayingStepsSurviveTheTripThroughANormalisedValue) {
    // Index -1, no step playing, maps to 0, and indexes 0 to 15 map to 1/16 up to 1.
    for (int step = -1; step < 16; ++step)
        EXPECT_EQ(playingStepFromNormalized(playingStepToNormalized(step)), step);
    // Single precision on the way, as some hosts pass values.
    for (int step = -1; step < 16; ++step)
        EXPECT_EQ(playingStepFromNormalized(static_cast<float>(playingStepToNormalized(step))), step);
    // Sevenths have no exact binary form, so the cast really shifts most of these values. A reader
    // that merely cut off the fraction could land one index low.
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ(patternIndexFromNormalized(static_cast<float>(patternIndexToNormalized(index))), index);
}

TEST(SequencerParams, IdsLieAboveEveryOtherParameter) {
    for (const SequencerParamSpec& spec : kSequencerParamSpecs) {
        const auto id = static_cast<std::uint32_t>(spec.id);
        EXPECT_GT(id, 1024u);
        EXPECT_TRUE(isSequencerParam(id));
        // Compares addresses: the lookup must return the table's own entry, not a copy.
        EXPECT_EQ(&sequencerParamSpec(spec.id), &spec);
    }
    // A check that accepted everything above 1024 would pass the loop but fail here.
    EXPECT_FALSE(isSequencerParam(1099));
    EXPECT_FALSE(isSequencerParam(1104));
}

} // namespace
} // namespace zorvane
