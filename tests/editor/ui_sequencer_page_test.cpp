/*
 * Checks the sequencer page in two layers: its layout tables and pure helpers without an editor,
 * then the live page in an attached one. The layout tests show that controls keep apart and that
 * points map to the right rows. The page tests turn rows into device points, send mouse input and
 * compare the edit log, the controller's patterns and the paint model. Host parameters appear in
 * the log as begin, perform and end, while pattern and generator edits go to the controller
 * without them. The page has to be toggled on before its controls react.
 */
#include "editor/sequencer_layout.h"
#include "editor/sequencer_page.h"
#include "sequencer/pattern_generator.h"
#include "sequencer/sequencer_params.h"
#include "support/editor_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zorvane {
namespace {

using ::testing::ElementsAre;
using namespace test;
using K = SequencerControlKind;

// A row is a position in kSequencerControls and identifies a control throughout these tests. The
// layout test takes a negative row as a control the table lacks.
std::int32_t rowOf(K kind, int index = 0) { return sequencerControlIndex(kind, index); }

// Strict comparisons let boxes share an edge: 0..10 and 10..20 do not overlap, since 10 < 10 is
// false. In the same spirit inside() accepts borders that coincide.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

TEST(SequencerLayout, EveryControlOnceInsideItsPanelAndNoneOverlapping) {
    for (int p = 0; p < kPatternCount; ++p)
        EXPECT_GE(rowOf(K::PatternSelect, p), 0) << p;
    // Each field needs a control in every column up to the longest pattern, whatever length a
    // pattern has at the moment.
    for (K field : {K::StepNote, K::StepOctave, K::StepKind, K::StepAccent, K::StepSlide})
        for (int s = 0; s < kMaxPatternSteps; ++s)
            EXPECT_GE(rowOf(field, s), 0) << static_cast<int>(field) << " step " << s;

    for (std::size_t i = 0; i < kSequencerControls.size(); ++i) {
        // The hit box is tested and not the drawn shape, because it decides which control gets a
        // click.
        const Rect a = sequencerHitBox(kSequencerControls[i]);
        SCOPED_TRACE(testing::Message() << "row " << i << " " << kSequencerControls[i].label);
        EXPECT_TRUE(inside(a, kStepPanelBox) || inside(a, kGeneratorPanelBox));
        for (std::size_t j = i + 1; j < kSequencerControls.size(); ++j)
            EXPECT_FALSE(overlaps(a, sequencerHitBox(kSequencerControls[j]))) << "and row " << j;
    }
    EXPECT_TRUE(inside(kStepPanelBox, kSequencerPageArea));
    EXPECT_TRUE(inside(kGeneratorPanelBox, kSequencerPageArea));
}

// The page and its button take only space that nothing of the upper half uses, so
// every existing control and zone stays reachable.
TEST(SequencerLayout, LeavesTheUpperHalfAndTopBarFree) {
    for (const ControlSpec& c : kControlSpecs) {
        // Controls of the tabbed pages are left out, as the sequencer page is meant to lie on top
        // of them.
        if (c.page != kAlwaysShown) continue;
        EXPECT_FALSE(overlaps(controlHitBox(c), kSequencerPageArea)) << c.label;
        EXPECT_FALSE(overlaps(controlHitBox(c), kSequencerToggleBox)) << c.label;
    }
    for (const SectionPanel& s : kSectionPanels) {
        if (s.page == kAlwaysShown) {
            EXPECT_FALSE(overlaps(s.box, kSequencerPageArea)) << s.title;
        } else {
            // A tabbed panel has to lie wholly under the page, or a strip of it would stick out.
            EXPECT_TRUE(inside(s.box, kSequencerPageArea)) << s.title;
        }
    }
    for (const TopButtonSpec& b : kTopButtons)
        EXPECT_FALSE(overlaps(b.box, kSequencerToggleBox)) << b.text;
    EXPECT_FALSE(overlaps(kPresetFieldRect, kSequencerToggleBox));
    EXPECT_FALSE(overlaps(kPresetCaptionBox, kSequencerToggleBox));
    // The page covers every tab, and stops above the footer.
    for (std::int32_t k = 0; k < kEditorPageCount; ++k)
        EXPECT_TRUE(inside(tabRect(k), kSequencerPageArea)) << k;
    EXPECT_LT(kSequencerPageArea.y + kSequencerPageArea.height, 738.0f);
}

TEST(SequencerLayout, PointsReachTheirControls) {
    // Pattern buttons are 26 wide at a pitch of 30: the first covers x 264 to 290, 291 is in the
    // gap, and the eighth runs from 264 + 7 x 30 = 474 to 500. Step columns are 36 wide at a pitch
    // of 40 from 104, so step 4 ends at 300 and step 15 spans 704 to 740. The result -1 means no
    // control.
    const struct {
        float x, y;
        std::int32_t expected;
    } cases[] = {
        {264, 394, rowOf(K::PatternSelect, 0)}, // edges inclusive
        {290, 422, rowOf(K::PatternSelect, 0)},
        {291, 400, -1}, // between two pattern buttons
        {294, 400, rowOf(K::PatternSelect, 1)},
        {500, 408, rowOf(K::PatternSelect, 7)},
        {522, 394, rowOf(K::PowerSwitch)},
        {672, 422, rowOf(K::PowerSwitch)},
        {104, 462, rowOf(K::StepNote, 0)},
        {140, 510, rowOf(K::StepNote, 0)},
        {141, 480, -1}, // between two columns
        {144, 480, rowOf(K::StepNote, 1)},
        {120, 513, -1}, // between the note and octave rows
        {704, 516, rowOf(K::StepOctave, 15)},
        {300, 558, rowOf(K::StepKind, 4)},
        {380, 590, rowOf(K::StepAccent, 6)},
        {740, 630, rowOf(K::StepSlide, 15)},
        {60, 480, -1}, // a row's label
        {50, 664, rowOf(K::Length)},
        {200, 664, rowOf(K::Swing)},
        {482, 678, rowOf(K::BaseOctave)},
        {600, 664, rowOf(K::Clear)},
        {700, 664, rowOf(K::CopyTo)},
        {800, 440, rowOf(K::Scale)},
        // Knobs take in their caption and value text: REST (828, 522) r 20 spans x 794..862, y 490..568.
        {794, 490, rowOf(K::RestDensity)},
        {862, 568, rowOf(K::RestDensity)},
        {863, 540, -1},
        {898, 490, rowOf(K::AccentDensity)},
        {968, 568, rowOf(K::SlideDensity)},
        {900, 600, rowOf(K::Generate)},
        {770, 600, -1}, // between the panels
        {5, 5, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sequencerHitTest(c.x, c.y), c.expected) << c.x << "," << c.y;
}

// Notes are named as the render tool's pattern texts name them.
TEST(SequencerLayout, PitchNamesCarryTheirOctaveWithC3AtNote48) {
    // The octave is note / 12 - 1 and the remainder picks the name: 51 = 4 x 12 + 3 gives D# in
    // octave 3, and 127 = 10 x 12 + 7 gives G9.
    const struct {
        int note;
        const char* name;
    } cases[] = {{48, "C3"}, {36, "C2"}, {51, "D#3"}, {47, "B2"}, {0, "C-1"}, {127, "G9"}};
    for (const auto& c : cases)
        EXPECT_EQ(pitchName(c.note), c.name) << c.note;
    Pattern p; // base octave 2: its C is C2
    // A step's note and octave are added to the pattern's C. An empty step gives 36, C2; note 3
    // one octave up gives 36 + 12 + 3 = 51, D#3.
    EXPECT_EQ(pitchName(stepPitch(p, SequencerStep{})), "C2");
    EXPECT_EQ(pitchName(stepPitch(p, SequencerStep{3, 1, StepKind::Note, false, false})), "D#3");
}

// These build the expected log entries. Begin and end carry no value, so theirs is 0.0; perform
// holds the normalized one.
EditEvent hostBegin(SequencerParamId id) { return {EditEvent::Kind::Begin, static_cast<std::uint32_t>(id), 0.0}; }
EditEvent hostPerform(SequencerParamId id, double v) {
    return {EditEvent::Kind::Perform, static_cast<std::uint32_t>(id), v};
}
EditEvent hostEnd(SequencerParamId id) { return {EditEvent::Kind::End, static_cast<std::uint32_t>(id), 0.0}; }
// Leaves out the dirty mark and other events, so a test can state that no parameter was edited
// although the project changed.
bool isParameterEdit(const EditEvent& e) {
    return e.kind == EditEvent::Kind::Begin || e.kind == EditEvent::Kind::Perform || e.kind == EditEvent::Kind::End;
}

class SequencerPageTest : public EditorFixture {
protected:
    // Each page test starts with an attached view and a hidden page, so toggle() comes before
    // clicks on its controls.
    void SetUp() override { attach(); }

    SequencerPage& page() { return editor->sequencer(); }
    // Gives the device point in the middle of a control. A knob's x and y are its centre already;
    // for the others they are the top left corner, so half the size is added. Points depend on the
    // scale and must be taken after it is set.
    Point2 at(K kind, int index = 0) const {
        const SequencerControl& c = kSequencerControls[static_cast<std::size_t>(rowOf(kind, index))];
        return c.isKnob ? device(c.x, c.y) : device(c.x + c.width / 2, c.y + c.height / 2);
    }
    void toggle() {
        const Rect& r = kSequencerToggleBox;
        click(device(r.x + r.width / 2, r.y + r.height / 2));
    }
    // Up means a smaller y, so the distance is subtracted and a negative one drags down. One move
    // covers it all, which is why a drag is expected to log a single perform.
    void drag(Point2 p, int up, bool shift = false) {
        editor->onLeftButtonDown(p.x, p.y);
        editor->onMouseMove(p.x, p.y - up, shift);
        editor->onLeftButtonUp();
    }
    // What a window system delivers for a double-click: press, release, double-click, release.
    void doubleClick(Point2 p) {
        // The first click has its own effect before the double-click resets the control, so a
        // toggle flips once and then returns to its default.
        click(p);
        editor->onLeftButtonDoubleClick(p.x, p.y);
        editor->onLeftButtonUp();
    }
    double host(SequencerParamId id) const {
        return controller->getParamNormalized(static_cast<Steinberg::Vst::ParamID>(id));
    }
    // Changes the value from the host's side, as automation would, and not through a mouse edit.
    void setHost(SequencerParamId id, double v) {
        controller->setParamNormalized(static_cast<Steinberg::Vst::ParamID>(id), v);
    }
    const Pattern& pattern(int index) const { return controller->sequencerPatterns()[static_cast<std::size_t>(index)]; }
    const SequencerStep& step(int index, int s) const { return pattern(index).steps[static_cast<std::size_t>(s)]; }
    std::vector<EditEvent> parameterEdits() const {
        std::vector<EditEvent> edits;
        std::copy_if(log.begin(), log.end(), std::back_inserter(edits), isParameterEdit);
        return edits;
    }
};

TEST_F(SequencerPageTest, ButtonShowsThePageOverTheLowerHalfAndLeavingReturnsToThePageBefore) {
    selectPage(EditorPage::GatorPage);
    const auto gatorDepth = centre(ParamId::GatorDepth);
    const auto cutoff = centre(ParamId::Cutoff);
    // Shows that the knob can be hit at this point, without which the -1 further down would prove
    // nothing.
    ASSERT_EQ(editor->mouse().hitTestControl(gatorDepth.x, gatorDepth.y), controlIndexOf(ParamId::GatorDepth));

    toggle();
    EXPECT_TRUE(page().shown());
    EXPECT_TRUE(editor->paintModel().sequencer.shown);
    // The lower page's controls are under the page; the upper half works as before.
    EXPECT_EQ(editor->mouse().hitTestControl(gatorDepth.x, gatorDepth.y), -1);
    EXPECT_EQ(editor->mouse().hitTestControl(cutoff.x, cutoff.y), controlIndexOf(ParamId::Cutoff));
    // Where the first tab was, the page shows its title: a click there changes nothing.
    log.clear();
    const Rect tab = tabRect(0);
    click(device(tab.x + tab.width / 2, tab.y + tab.height / 2));
    EXPECT_EQ(editor->mouse().currentPage(), static_cast<std::int32_t>(EditorPage::GatorPage));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(editor->paintModel().currentPage, static_cast<std::int32_t>(EditorPage::GatorPage));

    // The page is a layer over the lower half and not one of the tabs. currentPage stayed at the
    // gator page all along, so closing the layer brings it back.
    toggle();
    EXPECT_FALSE(page().shown());
    EXPECT_EQ(editor->paintModel().currentPage, static_cast<std::int32_t>(EditorPage::GatorPage));
    EXPECT_EQ(editor->mouse().hitTestControl(gatorDepth.x, gatorDepth.y), controlIndexOf(ParamId::GatorDepth));
    selectPage(EditorPage::DelayPage);
    EXPECT_EQ(editor->mouse().currentPage(), static_cast<std::int32_t>(EditorPage::DelayPage));
}

TEST_F(SequencerPageTest, HoverAndHitTestsFollowTheScaleAndOnlyWhileShown) {
    // Set before any point is computed. All points below are then in doubled coordinates, and a
    // hit test that ignored the scale would miss.
    ASSERT_EQ(editor->setContentScaleFactor(2.0f), Steinberg::kResultOk);
    const Point2 generate = at(K::Generate);
    EXPECT_EQ(page().hitTest(generate.x, generate.y), -1); // hidden
    toggle();
    EXPECT_EQ(editor->mouse().hoverZone(), TopZone::None);
    EXPECT_EQ(page().hitTest(generate.x, generate.y), rowOf(K::Generate));
    EXPECT_EQ(page().hitTest(900, 600), -1); // the design's (450, 300), above the page

    const int before = window.invalidations;
    editor->onMouseMove(generate.x, generate.y, false);
    EXPECT_EQ(page().hover(), rowOf(K::Generate));
    EXPECT_EQ(editor->paintModel().sequencer.hover, rowOf(K::Generate));
    EXPECT_EQ(window.invalidations, before + 1);
    editor->onMouseMove(generate.x + 2, generate.y, false); // same control: no repaint
    EXPECT_EQ(window.invalidations, before + 1);
    const Rect& r = kSequencerToggleBox;
    const Point2 button = device(r.x + 4, r.y + 4);
    // Moving on to the toggle button hands the hover over: the zone is set and the page's row
    // cleared, so the two are not lit together.
    editor->onMouseMove(button.x, button.y, false);
    EXPECT_EQ(editor->mouse().hoverZone(), TopZone::Sequencer);
    EXPECT_EQ(page().hover(), -1);
    editor->onMouseMove(generate.x, generate.y, false);
    editor->onMouseLeave();
    EXPECT_EQ(page().hover(), -1);
}

TEST_F(SequencerPageTest, PatternButtonsAndSwitchAreHostEdits) {
    toggle();
    log.clear();
    click(at(K::PatternSelect, 2));
    // The eight patterns are spread evenly over 0 to 1 as index / 7, so the button at index 2
    // performs 2/7.
    EXPECT_THAT(log, ElementsAre(hostBegin(SequencerParamId::Pattern), hostPerform(SequencerParamId::Pattern, 2.0 / 7),
                                 hostEnd(SequencerParamId::Pattern)));
    EXPECT_EQ(page().patternIndex(), 2);
    EXPECT_EQ(editor->paintModel().sequencer.patternIndex, 2);

    log.clear();
    // The wheel counts from the selected pattern and not from the button under the pointer: with 2
    // selected, a notch over the first button gives 3.
    editor->onMouseWheel(at(K::PatternSelect, 0).x, at(K::PatternSelect, 0).y, 120, false);
    EXPECT_THAT(log, ElementsAre(hostBegin(SequencerParamId::Pattern), hostPerform(SequencerParamId::Pattern, 3.0 / 7),
                                 hostEnd(SequencerParamId::Pattern)));

    log.clear();
    // The first click performs 1.0 and the second 0.0, each as a complete edit of its own.
    click(at(K::PowerSwitch));
    click(at(K::PowerSwitch));
    EXPECT_THAT(log, ElementsAre(hostBegin(SequencerParamId::Sequencer), hostPerform(SequencerParamId::Sequencer, 1.0),
                                 hostEnd(SequencerParamId::Sequencer), hostBegin(SequencerParamId::Sequencer),
                                 hostPerform(SequencerParamId::Sequencer, 0.0), hostEnd(SequencerParamId::Sequencer)));
    // A double-click leaves the switch at its default, off, as MONO CHECK's does.
    doubleClick(at(K::PowerSwitch));
    EXPECT_EQ(host(SequencerParamId::Sequencer), 0.0);
}

TEST_F(SequencerPageTest, SwingDragsWheelsAndResetsLikeAKnob) {
    toggle();
    // The full range takes 250 pixels, so 125 give 0.5. Shift is eight times finer: 0.5 / 8 =
    // 0.0625. A drag of 300 would reach 1.2 and is clamped to 1, and dragging down from 0 stays at
    // 0 but is still reported.
    const struct {
        int up;
        bool shift;
        double expected;
    } cases[] = {{125, false, 0.5}, {125, true, 0.0625}, {300, false, 1.0}, {-50, false, 0.0}};
    for (const auto& c : cases) {
        setHost(SequencerParamId::Swing, 0.0);
        log.clear();
        drag(at(K::Swing), c.up, c.shift);
        EXPECT_THAT(log,
                    ElementsAre(hostBegin(SequencerParamId::Swing), hostPerform(SequencerParamId::Swing, c.expected),
                                hostEnd(SequencerParamId::Swing)))
            << c.up << " shift " << c.shift;
    }
    EXPECT_FALSE(window.captured);
    setHost(SequencerParamId::Swing, 0.5);
    log.clear();
    // One notch adds 0.015 to the 0.5 set above.
    editor->onMouseWheel(at(K::Swing).x, at(K::Swing).y, 120, false);
    EXPECT_THAT(log, ElementsAre(hostBegin(SequencerParamId::Swing), hostPerform(SequencerParamId::Swing, 0.515),
                                 hostEnd(SequencerParamId::Swing)));
    doubleClick(at(K::Swing));
    EXPECT_EQ(host(SequencerParamId::Swing), sequencerParamSpec(SequencerParamId::Swing).defaultNormalized);
    // Removing the view in the middle of a drag still closes the host's edit.
    editor->onLeftButtonDown(at(K::Swing).x, at(K::Swing).y);
    // Cleared after the press, so the begin is gone and the end is the one parameter event left to
    // see. Without that end the host would go on treating the parameter as held.
    log.clear();
    editor->removed();
    EXPECT_THAT(parameterEdits(), ElementsAre(hostEnd(SequencerParamId::Swing)));
}

TEST_F(SequencerPageTest, StepEditsReachTheControllerAsPatternsOfTheSelectedOne) {
    toggle();
    // Selecting a pattern is a host edit, so it comes before the log is cleared. Everything below
    // edits index 2.
    click(at(K::PatternSelect, 2));
    log.clear();

    // Drags follow the knobs' law on each field's own steps: 12 notes, 3 octaves, 16 lengths.
    const struct {
        K kind;
        int step;
        int up;
        int note, octave, length;
    } drags[] = {
        {K::StepNote, 3, 46, 2, 0, 16},      // 0.184 of the range: D
        {K::StepNote, 3, 250, 11, 0, 16},    // B
        {K::StepNote, 3, -300, 0, 0, 16},    // clamped at C
        {K::StepOctave, 3, 63, 0, 1, 16},    // up
        {K::StepOctave, 3, -300, 0, -1, 16}, // down
        {K::Length, 0, -17, 0, -1, 15},
    };
    // Each drag starts from what the one before left, so the rows must stay in order, and every
    // row lists all three fields to catch a drag that touches the wrong one. From the middle
    // octave, 63 / 250 = 0.252 up reaches 0.752 and so the top one. From length 16, 17 / 250 =
    // 0.068 down is about one fifteenth of the range and takes off one step.
    for (const auto& d : drags) {
        drag(at(d.kind, d.step), d.up);
        EXPECT_EQ(step(2, 3).note, d.note) << d.up;
        EXPECT_EQ(step(2, 3).octave, d.octave) << d.up;
        EXPECT_EQ(pattern(2).length, d.length) << d.up;
    }
    // Patterns are no host parameters: the project is marked dirty, nothing is automated.
    EXPECT_TRUE(parameterEdits().empty());
    EXPECT_NE(std::find(log.begin(), log.end(), EditEvent{EditEvent::Kind::Dirty}), log.end());
    // An edit must not spill into a pattern that is not selected.
    EXPECT_EQ(pattern(0), Pattern{});

    // Clicks: the kind cycles NOTE, TIE, REST; accent and slide toggle.
    const StepKind kinds[] = {StepKind::Note, StepKind::Tie, StepKind::Rest, StepKind::Note};
    // An empty step is a rest, so the first click makes it a note. The fourth comes round to the
    // note again, and the wheel and resets below work on that step.
    for (StepKind kind : kinds) {
        click(at(K::StepKind, 5));
        EXPECT_EQ(step(2, 5).kind, kind);
    }
    click(at(K::StepAccent, 5));
    click(at(K::StepSlide, 5));
    EXPECT_TRUE(step(2, 5).accent);
    EXPECT_TRUE(step(2, 5).slide);
    click(at(K::StepSlide, 5));
    EXPECT_FALSE(step(2, 5).slide);
    // The base octave moves the pattern's C: 0..7, C2 when a pattern is made.
    editor->onMouseWheel(at(K::BaseOctave).x, at(K::BaseOctave).y, 120, false);
    EXPECT_EQ(pattern(2).baseOctave, 3);
    drag(at(K::BaseOctave), -300);
    EXPECT_EQ(pattern(2).baseOctave, 0);
    doubleClick(at(K::BaseOctave));
    EXPECT_EQ(pattern(2).baseOctave, Pattern{}.baseOctave);
    // Wheels step a field by one entry.
    editor->onMouseWheel(at(K::StepNote, 5).x, at(K::StepNote, 5).y, 240, false);
    // A delta of 240 is two notches of 120, hence two notes up from C.
    EXPECT_EQ(step(2, 5).note, 2);
    editor->onMouseWheel(at(K::Length).x, at(K::Length).y, 120, false);
    EXPECT_EQ(pattern(2).length, 16);

    // A double-click resets what it hits to an empty step's value.
    doubleClick(at(K::StepAccent, 5)); // the first click turns it off, the second keeps it off
    EXPECT_FALSE(step(2, 5).accent);
    doubleClick(at(K::StepNote, 5));
    EXPECT_EQ(step(2, 5).note, 0);
    // The step is a note here: the first click makes it a tie, then the double-click resets it to
    // a rest.
    doubleClick(at(K::StepKind, 5));
    EXPECT_EQ(step(2, 5).kind, SequencerStep{}.kind);
    EXPECT_TRUE(parameterEdits().empty());
}

TEST_F(SequencerPageTest, ClearCopyAndGenerate) {
    Pattern start = generatePattern(GeneratorSettings{}, Pattern{});
    // A length other than the default 16 shows that copying takes the length along and that
    // clearing and generating keep it.
    start.length = 12;
    controller->setSequencerPattern(2, start);
    setHost(SequencerParamId::Pattern, patternIndexToNormalized(2));
    toggle();

    ui->menuChooser = choose({"PATTERN 6"});
    click(at(K::CopyTo));
    ASSERT_EQ(ui->menus.size(), 1u);
    const auto& items = ui->menus[0].items;
    ASSERT_EQ(items.size(), 8u);
    EXPECT_TRUE(items[2].greyed); // not onto itself
    EXPECT_EQ(items[5].text, "PATTERN 6");
    EXPECT_EQ(items[5].id, SequencerPage::kListItemBase + 5);
    // The menu hangs from the button's lower left corner.
    EXPECT_EQ(ui->menus[0].anchor.x, 652);
    EXPECT_EQ(ui->menus[0].anchor.y, 678);
    EXPECT_EQ(pattern(5), start);
    ui->menuChooser = nullptr;
    // Item ids are the base plus the pattern's index, so base + 2 is the selected pattern and base
    // + 8 lies one past the last of the eight.
    ui->menuAnswers = {0, SequencerPage::kListItemBase + 2, SequencerPage::kListItemBase + 8};
    for (int i = 0; i < 3; ++i)
        click(at(K::CopyTo)); // cancelled, onto itself, no such pattern
    for (int k = 0; k < kPatternCount; ++k)
        EXPECT_EQ(pattern(k), k == 2 || k == 5 ? start : Pattern{}) << k;

    click(at(K::Clear));
    // Clearing empties the steps but keeps the length. The copy at index 5 is independent and
    // stays as it was.
    Pattern cleared;
    cleared.length = 12;
    EXPECT_EQ(pattern(2), cleared);
    EXPECT_EQ(pattern(5), start);

    ui->menuChooser = choose({"BLUES"});
    click(at(K::Scale));
    // The menu was built before the choice was applied, so its mark is still on the old scale.
    EXPECT_TRUE(ui->menus.back().items[0].checked); // MINOR before
    EXPECT_EQ(controller->generatorSettings().scale, Scale::Blues);

    // The densities are the generator's own: no host edit.
    log.clear();
    drag(at(K::RestDensity), 50);
    // 50 of 250 pixels add 0.2 to the 0.2 the density starts from.
    EXPECT_NEAR(controller->generatorSettings().restDensity, 0.4, 1e-12);
    EXPECT_TRUE(parameterEdits().empty());

    // Every press writes the line of the current seed and moves to the next one.
    controller->generatorSettings().seed = 7;
    // A copy, taken once scale, density and seed are set. Each press changes the controller's own
    // settings, so the expectation must not follow them.
    GeneratorSettings expected = controller->generatorSettings();
    // The second argument is the pattern being overwritten, which hands its length of 12 on to the
    // new line.
    const Pattern first = generatePattern(expected, cleared);
    click(at(K::Generate));
    EXPECT_EQ(pattern(2), first);
    EXPECT_EQ(pattern(2).length, 12);
    // The seed moves on after use: the first line is made with 7 and the second with 8, which
    // leaves 9 for the next press.
    EXPECT_EQ(controller->generatorSettings().seed, 8u);
    expected.seed = 8;
    click(at(K::Generate));
    EXPECT_EQ(pattern(2), generatePattern(expected, first));
    EXPECT_NE(pattern(2), first);
    EXPECT_EQ(editor->paintModel().sequencer.generator.seed, 9u);
}

TEST_F(SequencerPageTest, PollRepaintsForThePageOnlyWhileShownAndForTheLampAlways) {
    // The result tells whether the tick found something to repaint. A second tick with no change
    // in between must find nothing, since the first has taken note of the state.
    EXPECT_TRUE(editor->onTimer()); // the first tick after attaching
    EXPECT_FALSE(editor->onTimer());

    setHost(SequencerParamId::PlayingStep, playingStepToNormalized(3));
    EXPECT_FALSE(editor->onTimer()); // hidden: nothing of it shows
    // The lamp sits on the toggle button, which is visible while the page is closed, so this
    // change counts even now.
    setHost(SequencerParamId::Sequencer, 1.0);
    EXPECT_TRUE(editor->onTimer()); // the button's lamp
    EXPECT_FALSE(editor->onTimer());

    toggle();
    setHost(SequencerParamId::PlayingStep, playingStepToNormalized(4));
    EXPECT_TRUE(editor->onTimer());
    EXPECT_EQ(editor->paintModel().sequencer.playingStep, 4);
    EXPECT_FALSE(editor->onTimer());
    // Here -1 stands for no step playing; the step light going out is a change to repaint too.
    setHost(SequencerParamId::PlayingStep, playingStepToNormalized(-1));
    EXPECT_TRUE(editor->onTimer());
    EXPECT_EQ(editor->paintModel().sequencer.playingStep, -1);

    // A pattern arriving from elsewhere (a project loading) shows at the next tick.
    Pattern p;
    p.steps[0].kind = StepKind::Note;
    // Set on the controller directly and not through the page, so it is left to the timer to
    // notice the change.
    controller->setSequencerPattern(0, p);
    EXPECT_TRUE(editor->onTimer());
    EXPECT_FALSE(editor->onTimer());
}

} // namespace
} // namespace zorvane
