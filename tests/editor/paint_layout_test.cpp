/*
 * Checks the editor's fixed layout data: the table of 79 controls, the boxes derived from its
 * rows, the help and tab texts, and the merging of two delay sync parameters into one choice. The
 * tests work on table entries and function results, without opening a window or painting. Several
 * address rows by literal index, so inserting, removing or moving a row in kControlSpecs means
 * updating those indices, the per-page counts and the list of rows that share a corner.
 */
#include "editor/control_specs.h"
#include "params/param_specs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zorvane {
namespace {

// Counts always-shown rows as well as the page's own, which is why the per-page test adds 14 to
// each of its figures.
int liveCount(std::int32_t page) {
    int n = 0;
    for (const ControlSpec& c : kControlSpecs)
        n += isLive(c, page) ? 1 : 0;
    return n;
}

TEST(ControlTable, CoversEveryParameterExceptPerformanceControlsAndLongSyncOnce) {
    ASSERT_EQ(kControlSpecs.size(), 79u);
    std::set<std::int32_t> seen;
    for (const ControlSpec& c : kControlSpecs) {
        // insert().second is false for an id already in the set, so a duplicate is reported by
        // number at the row that repeats it.
        EXPECT_TRUE(seen.insert(c.param).second) << "parameter " << c.param << " has two rows";
        const ParamId id = controlParam(c);
        EXPECT_FALSE(isPerformanceControl(id)) << c.label;
        EXPECT_NE(id, ParamId::DelayLongSync);
        EXPECT_LT(static_cast<std::size_t>(c.param), kParamCount);
    }
    // 79 distinct ids, all below kParamCount, leave six parameters without a row, so kParamCount
    // has to be 85. A new parameter needs its own row, or this difference must change.
    EXPECT_EQ(seen.size(), kParamCount - 6);
}

TEST(ControlTable, RowsKeepTheirFixedOrderAndPlaces) {
    // Knobs and buttons read the numbers differently: a knob has its centre in x and y, its radius
    // in width and a height of 0, while a button has its top left corner and its size.
    struct Row {
        std::size_t index;
        ParamId id;
        const char* label;
        bool isButton;
        std::int32_t page;
        float x, y, width, height;
    };
    const Row rows[] = {
        {0, ParamId::Waveform, "WAVE", true, kAlwaysShown, 40, 143, 124, 28},
        {6, ParamId::Cutoff, "CUTOFF", false, kAlwaysShown, 416, 200, 29, 0},
        {12, ParamId::Morph, "MORPH", false, kAlwaysShown, 909, 226, 49, 0},
        {13, ParamId::BitDepth, "BITS", false, 1, 108, 547, 30, 0},
        {19, ParamId::DelaySync, "SYNC", true, 2, 225, 443, 155, 28},
        {32, ParamId::DelayDuckRelease, "DUCK RELEASE", false, 2, 930, 651, 24, 0},
        {46, ParamId::AmpEnvelopeMode, "MODE", true, 0, 260, 443, 150, 28},
        {50, ParamId::Release, "RELEASE", false, 0, 948, 548, 27, 0},
        {58, ParamId::MonoCheck, "MONO CHECK", true, 4, 793, 629, 200, 30},
        {74, ParamId::GatorPattern, "PATTERN", true, 7, 620, 443, 160, 28},
        {78, ParamId::Output, "OUTPUT", false, kAlwaysShown, 971, 49, 21, 0},
    };
    for (const Row& r : rows) {
        const ControlSpec& c = kControlSpecs[r.index];
        SCOPED_TRACE(r.label);
        EXPECT_EQ(controlParam(c), r.id);
        EXPECT_STREQ(c.label, r.label);
        EXPECT_EQ(c.isButton, r.isButton);
        EXPECT_EQ(c.page, r.page);
        EXPECT_FLOAT_EQ(c.x, r.x);
        EXPECT_FLOAT_EQ(c.y, r.y);
        EXPECT_FLOAT_EQ(c.width, r.width);
        EXPECT_FLOAT_EQ(c.height, r.height);
        // The lookup by id must lead back to the same row, since the footer tests find their
        // hovered control this way.
        EXPECT_EQ(controlIndexOf(r.id), static_cast<std::int32_t>(r.index));
    }
    // Parameters without a row answer -1, the same value that stands for no hovered control in the
    // footer test.
    EXPECT_EQ(controlIndexOf(ParamId::DelayLongSync), -1);
    EXPECT_EQ(controlIndexOf(ParamId::Bypass), -1);
}

TEST(ControlTable, LiveControlsPerPage) {
    int upper = 0;
    for (const ControlSpec& c : kControlSpecs)
        upper += c.page == kAlwaysShown ? 1 : 0;
    EXPECT_EQ(upper, 14);
    // A page's own controls, without the 14 shown everywhere. They add up to 65, and 65 + 14 gives
    // the 79 rows, so no row is left on a page outside 0 to 7. Page 2, for example, has 14 + 14 =
    // 28 live controls.
    const int perPage[kEditorPageCount] = {5, 6, 14, 13, 8, 8, 6, 5};
    for (std::int32_t page = 0; page < kEditorPageCount; ++page)
        EXPECT_EQ(liveCount(page), 14 + perPage[page]) << "page " << page;
    EXPECT_EQ(kOpeningPage, static_cast<std::int32_t>(EditorPage::SpatializerPage));
}

TEST(ControlTable, SharedCornerBelongsToOneControlPerPage) {
    // These four rows start at the same point, so a click there is unambiguous only while each
    // sits on a different page. Four distinct pages in the set prove that.
    const std::size_t rows[] = {19, 33, 55, 73};
    std::set<std::int32_t> pages;
    for (std::size_t r : rows) {
        EXPECT_FLOAT_EQ(kControlSpecs[r].x, 225.0f);
        EXPECT_FLOAT_EQ(kControlSpecs[r].y, 443.0f);
        pages.insert(kControlSpecs[r].page);
    }
    EXPECT_EQ(pages.size(), 4u);
}

TEST(ControlTable, KnobHitBoxTakesInCaptionAndValueText) {
    const ControlSpec& cutoff = kControlSpecs[6];
    const Rect hit = controlHitBox(cutoff);
    // With centre (416, 200) and radius 29, the box reaches 14 past the rim sideways and 26 below
    // it: x = 459 is inside and 459.5 outside, y = 255 is inside and 255.5 outside.
    EXPECT_TRUE(hit.contains(416 - 29 - 14, 200 - 29 - 12));
    EXPECT_TRUE(hit.contains(416 + 29 + 14, 200 + 29 + 26));
    EXPECT_FALSE(hit.contains(416 + 29 + 14.5f, 200));
    EXPECT_FALSE(hit.contains(416, 200 + 29 + 26.5f));
    const Rect caption = knobCaptionBox(cutoff);
    const Rect value = knobValueBox(cutoff);
    // The caption starts 26 above the rim, at y = 145, and the value text 9 below it, at y = 238.
    EXPECT_FLOAT_EQ(caption.y, 200 - 29 - 26);
    EXPECT_FLOAT_EQ(value.y, 200 + 29 + 9);
    const Rect button = controlHitBox(kControlSpecs[58]);
    EXPECT_TRUE(button.contains(793, 629));
    // The far edges belong to the box: 793 + 200 = 993 and 629 + 30 = 659 still hit, one unit
    // further right misses.
    EXPECT_TRUE(button.contains(993, 659));
    EXPECT_FALSE(button.contains(994, 659));
}

TEST(ControlTable, EveryControlHasHelpText) {
    for (const ControlSpec& c : kControlSpecs)
        EXPECT_NE(controlHelpText(controlParam(c)), nullptr) << c.label;
    EXPECT_EQ(controlHelpText(ParamId::DelayLongSync), nullptr);
    EXPECT_EQ(controlHelpText(ParamId::PitchBend), nullptr);
}

TEST(FooterHelp, PriorityZoneThenControlThenGeneral) {
    const std::int32_t glide = controlIndexOf(ParamId::Glide);
    const std::int32_t output = controlIndexOf(ParamId::Output);
    const std::int32_t mono = controlIndexOf(ParamId::MonoCheck);
    struct Case {
        TopZone zone;
        std::int32_t hover;
        std::string expected;
    };
    // A zone's text wins even while a control is hovered, as the PresetName case with glide shows.
    // Both -1 and 79, one past the last row, fall back to the general line, so an index out of
    // range must not reach the table.
    const Case cases[] = {
        {TopZone::None, glide, "Glide  -  Overlap MIDI notes for legato slides."},
        {TopZone::None, output, "Output  -  Drag up/down. Shift for fine adjustment. Double-click to reset."},
        {TopZone::None, mono,
         "Mono check  -  Click to sum the final output to mono, including dry/wet and all effects. Switch OFF to "
         "return to stereo."},
        {TopZone::PresetName, glide,
         "Click the name for FACTORY / USER PRESETS. Arrows browse both banks. * = modified since saving."},
        {TopZone::Load, -1, "LOAD: open a Zorvane .zorvpreset file from any folder."},
        {TopZone::None, -1, "Drag vertically  /  Shift: fine  /  Double-click: reset  /  MIDI: play from your host"},
        {TopZone::None, 79, "Drag vertically  /  Shift: fine  /  Double-click: reset  /  MIDI: play from your host"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(footerHelpLine(c.zone, c.hover), c.expected);
}

TEST(Tabs, CaptionsAndMonoRename) {
    EXPECT_STREQ(tabCaption(0, 0.0), "AMP ENVELOPE");
    EXPECT_STREQ(tabCaption(4, 0.0), "SPATIALIZER");
    // The second argument is a normalized switch value that counts as on from 0.5. It renames tab
    // 4 alone; tab 5 keeps its caption even at 1.0.
    EXPECT_STREQ(tabCaption(4, 0.49), "SPATIALIZER");
    EXPECT_STREQ(tabCaption(4, 0.5), "SPACE / MONO");
    EXPECT_STREQ(tabCaption(5, 1.0), "PHASER / FLANGER");
    // Tabs start at x = 22 and repeat every 125: 22 + 7 * 125 = 897. A width of 121 leaves a gap
    // of 4 before the next one.
    const Rect last = tabRect(7);
    EXPECT_FLOAT_EQ(last.x, 897.0f);
    EXPECT_FLOAT_EQ(last.x + last.width, 1018.0f);
}

TEST(DelaySyncChoice, LongChoiceWinsOverShortSync) {
    // ParamValues holds normalized numbers, so the plain steps in the table are converted before
    // they are stored.
    const auto sync = [](double plain) { return plainToNormalized(ParamId::DelaySync, plain); };
    const auto longSync = [](double plain) { return plainToNormalized(ParamId::DelayLongSync, plain); };
    struct Case {
        double syncPlain, longPlain;
        std::int32_t choice;
        const char* label;
    };
    // Choices 0 to 7 are the short sync steps. A long step above 0 overrides them and gives 7 +
    // step: short 3 with long 3 is choice 10, "1/1".
    const Case cases[] = {
        {0, 0, 0, "FREE"}, {3, 0, 3, "1/8 D"}, {6, 0, 6, "1/4 D"}, {7, 0, 7, "1/8 T"},
        {7, 1, 8, "1/2"},  {0, 2, 9, "3/4"},   {3, 3, 10, "1/1"},
    };
    for (const Case& c : cases) {
        ParamValues v = normalizedDefaults();
        v[ParamId::DelaySync] = sync(c.syncPlain);
        v[ParamId::DelayLongSync] = longSync(c.longPlain);
        EXPECT_EQ(delaySyncChoice(v), c.choice) << c.label;
        EXPECT_STREQ(delaySyncChoiceLabel(v), c.label);
    }
    // A choice outside 0 to 10 takes the label of the nearest end.
    EXPECT_STREQ(delaySyncChoiceLabel(-3), "FREE");
    EXPECT_STREQ(delaySyncChoiceLabel(42), "1/1");
    // Defaults of both parameters give "1/8 D".
    EXPECT_EQ(delaySyncChoice(normalizedDefaults()), 3);
}

} // namespace
} // namespace zorvane
