#include "editor/control_specs.h"
#include "editor/mouse_interaction.h"
#include "params/param_specs.h"
#include "params/param_text.h"
#include "support/editor_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace zorvane {
namespace {

using ::testing::ElementsAre;
using namespace test;

class MouseTest : public EditorFixture {
protected:
    void SetUp() override { attach(); }

    // Press a knob, move vertically by `up` device pixels (positive = upwards), release.
    void dragKnob(ParamId id, int up, bool shift = false) {
        const auto c = centre(id);
        editor->onLeftButtonDown(c.x, c.y);
        editor->onMouseMove(c.x, c.y - up, shift);
        editor->onLeftButtonUp();
    }
    void wheelOver(ParamId id, int delta, bool shift = false) {
        const auto c = centre(id);
        editor->onMouseWheel(c.x, c.y, delta, shift);
    }
};

TEST_F(MouseTest, DragLawFollowsDistanceShiftAndScale) {
    const struct {
        float scale;
        int up; // device pixels
        bool shift;
        double expected;
    } cases[] = {
        {1.0f, 125, false, 0.7},                            // 250 logical px cover the range
        {1.0f, 125, true, 0.2625},                          // 2000 with Shift
        {2.0f, 250, false, 0.7},                            // positions are divided by the scale factor
        {2.0f, 125, false, 0.45},  {1.0f, 300, false, 1.0}, // clamped at the top
        {1.0f, -100, false, 0.0},                           // and at the bottom
        {1.0f, -20, false, 0.12},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(editor->setContentScaleFactor(c.scale), Steinberg::kResultOk);
        setValue(ParamId::Cutoff, 0.2);
        log.clear();
        dragKnob(ParamId::Cutoff, c.up, c.shift);
        EXPECT_THAT(log,
                    ElementsAre(begin(ParamId::Cutoff), perform(ParamId::Cutoff, c.expected), end(ParamId::Cutoff)))
            << "scale " << c.scale << " up " << c.up << " shift " << c.shift;
        EXPECT_NEAR(value(ParamId::Cutoff), c.expected, 1e-12);
    }
}

TEST_F(MouseTest, DragIsAlwaysMeasuredFromItsStartPoint) {
    setValue(ParamId::Cutoff, 0.2);
    log.clear();
    const auto c = centre(ParamId::Cutoff);
    editor->onLeftButtonDown(c.x, c.y);
    EXPECT_TRUE(window.captured);
    editor->onMouseMove(c.x, c.y - 125, false); // 0.7
    editor->onMouseMove(c.x, c.y - 125, true);  // Shift now: the whole way recomputed fine
    editor->onMouseMove(c.x, c.y - 300, false); // past the end
    editor->onMouseMove(c.x, c.y - 50, false);  // and back: follows at once
    editor->onLeftButtonUp();
    EXPECT_FALSE(window.captured);
    EXPECT_THAT(log,
                ElementsAre(begin(ParamId::Cutoff), perform(ParamId::Cutoff, 0.7), perform(ParamId::Cutoff, 0.2625),
                            perform(ParamId::Cutoff, 1.0), perform(ParamId::Cutoff, 0.4), end(ParamId::Cutoff)));
}

TEST_F(MouseTest, SteppedKnobLandsOnlyOnItsSteps) {
    // Octave has 6 steps: -3 .. +3.
    const struct {
        int up;
        double expected;
    } cases[] = {{0, 3.0 / 6}, {20, 3.0 / 6}, {21, 4.0 / 6}, {62, 4.0 / 6}, {63, 5.0 / 6}, {-125, 0.0}, {500, 1.0}};
    for (const auto& c : cases) {
        setValue(ParamId::Octave, 0.5);
        log.clear();
        dragKnob(ParamId::Octave, c.up);
        ASSERT_EQ(log.size(), 3u) << c.up;
        EXPECT_EQ(log[1], perform(ParamId::Octave, c.expected)) << c.up;
        const double plainOctave = plain(ParamId::Octave);
        EXPECT_EQ(plainOctave, std::round(plainOctave)) << c.up;
    }
}

TEST_F(MouseTest, WheelMovesKnobsByPercentAndListsByOneEntry) {
    const struct {
        ParamId id;
        double start;
        int delta;
        bool shift;
        double expected;
    } cases[] = {
        {ParamId::Cutoff, 0.5, 120, false, 0.515},     {ParamId::Cutoff, 0.5, -120, false, 0.485},
        {ParamId::Cutoff, 0.5, 60, false, 0.5075}, // high-resolution wheel
        {ParamId::Cutoff, 0.5, 60, true, 0.5005},      {ParamId::Cutoff, 0.5, 120, true, 0.501},
        {ParamId::Cutoff, 0.995, 120, false, 1.0},     // clamped
        {ParamId::Waveform, 0.0, 120, false, 1.0 / 3}, // SAW UP -> SAW DOWN
        {ParamId::Waveform, 0.0, -120, false, 0.0},    {ParamId::Octave, 0.5, 240, false, 5.0 / 6},
    };
    for (const auto& c : cases) {
        setValue(c.id, c.start);
        log.clear();
        wheelOver(c.id, c.delta, c.shift);
        EXPECT_THAT(log, ElementsAre(begin(c.id), perform(c.id, c.expected), end(c.id)))
            << specOf(c.id).name << " from " << c.start << " delta " << c.delta << " shift " << c.shift;
    }
    EXPECT_EQ(formatParamValue(ParamId::Waveform, 1.0 / 3), "SAW DOWN");
}

TEST_F(MouseTest, WheelOverSyncStepsThroughTheElevenChoices) {
    selectPage(EditorPage::DelayPage);
    const auto syncOf = [](double n) { return plainToNormalized(ParamId::DelaySync, n); };
    const auto longOf = [](double n) { return plainToNormalized(ParamId::DelayLongSync, n); };
    const struct {
        double sync;
        double longSync;
        int delta;
        double expectSync;
        double expectLong;
    } cases[] = {
        {syncOf(7), longOf(0), 120, syncOf(7), longOf(1)},  // "1/8 T" -> "1/2"
        {syncOf(7), longOf(3), 120, syncOf(7), longOf(3)},  // "1/1" stays
        {syncOf(3), longOf(0), 60, syncOf(3), longOf(0)},   // half a notch is no choice
        {syncOf(2), longOf(0), -240, syncOf(0), longOf(0)}, // "1/8" -> "FREE"
        {syncOf(5), longOf(2), -120, syncOf(5), longOf(1)}, // "3/4" -> "1/2"
    };
    for (const auto& c : cases) {
        setValue(ParamId::DelaySync, c.sync);
        setValue(ParamId::DelayLongSync, c.longSync);
        wheelOver(ParamId::DelaySync, c.delta);
        EXPECT_NEAR(value(ParamId::DelaySync), c.expectSync, 1e-12);
        EXPECT_NEAR(value(ParamId::DelayLongSync), c.expectLong, 1e-12);
    }
}

TEST_F(MouseTest, SyncMenuWritesBothParametersInOneGroupEdit) {
    selectPage(EditorPage::DelayPage);
    setValue(ParamId::DelaySync, plainToNormalized(ParamId::DelaySync, 7)); // "1/8 T"
    setValue(ParamId::DelayLongSync, 0.0);
    log.clear();

    ui->menuChooser = choose({"1/2"});
    click(centre(ParamId::DelaySync));
    ASSERT_EQ(ui->menus.size(), 1u);
    const auto& items = ui->menus[0].items;
    ASSERT_EQ(items.size(), 11u);
    for (int k = 0; k < 11; ++k) {
        EXPECT_EQ(items[static_cast<std::size_t>(k)].id, 200 + k);
        EXPECT_EQ(items[static_cast<std::size_t>(k)].checked, k == 7) << k;
    }
    EXPECT_EQ(items[0].text, "FREE");
    EXPECT_EQ(items[7].text, "1/8 T");
    EXPECT_EQ(items[9].text, "3/4  (3 beats)");
    EXPECT_EQ(items[10].text, "1/1");
    // The menu hangs from the button's lower left corner.
    EXPECT_EQ(ui->menus[0].anchor.x, 225);
    EXPECT_EQ(ui->menus[0].anchor.y, 471);

    const double half = plainToNormalized(ParamId::DelayLongSync, 1);
    EXPECT_THAT(log, ElementsAre(groupStart(), begin(ParamId::DelayLongSync), perform(ParamId::DelayLongSync, half),
                                 end(ParamId::DelayLongSync), groupEnd()));
    EXPECT_NEAR(plain(ParamId::DelaySync), 7, 1e-9);
    EXPECT_EQ(editor->mouse().currentDelaySyncChoice(), 8);

    log.clear();
    ui->menuChooser = choose({"FREE"});
    click(centre(ParamId::DelaySync));
    EXPECT_THAT(log, ElementsAre(groupStart(), begin(ParamId::DelaySync), perform(ParamId::DelaySync, 0.0),
                                 end(ParamId::DelaySync), begin(ParamId::DelayLongSync),
                                 perform(ParamId::DelayLongSync, 0.0), end(ParamId::DelayLongSync), groupEnd()));
    EXPECT_TRUE(ui->menus[1].items[8].checked); // it showed "1/2" as current
}

TEST_F(MouseTest, ListMenuOffersEveryValueAndIgnoresCancelAndStrangeIds) {
    ASSERT_EQ(editor->setContentScaleFactor(1.5f), Steinberg::kResultOk);
    setValue(ParamId::Waveform, plainToNormalized(ParamId::Waveform, 2)); // SINE
    log.clear();

    for (int answer : {0, 199, 204, -5}) {
        ui->menuAnswers.push_back(answer);
        click(centre(ParamId::Waveform));
    }
    EXPECT_THAT(log, ::testing::IsEmpty());
    ASSERT_EQ(ui->menus.size(), 4u);
    const auto& items = ui->menus[0].items;
    ASSERT_EQ(items.size(), 4u);
    const char* labels[] = {"SAW UP", "SAW DOWN", "SINE", "SQUARE"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i].id, 200 + static_cast<int>(i));
        EXPECT_EQ(items[i].text, labels[i]);
        EXPECT_EQ(items[i].checked, i == 2);
    }
    // Lower left corner of (40, 143, 124 x 28) at scale 1.5.
    EXPECT_EQ(ui->menus[0].anchor.x, 60);
    EXPECT_EQ(ui->menus[0].anchor.y, 256);

    ui->menuAnswers.push_back(203);
    click(centre(ParamId::Waveform));
    EXPECT_THAT(log, ElementsAre(begin(ParamId::Waveform), perform(ParamId::Waveform, 1.0), end(ParamId::Waveform)));
}

TEST_F(MouseTest, SwitchTogglesOnClickAndDoubleClickLeavesItAtDefault) {
    const auto c = centre(ParamId::MonoCheck);
    editor->onLeftButtonDown(c.x, c.y);
    editor->onLeftButtonUp();
    EXPECT_EQ(value(ParamId::MonoCheck), 1.0);
    log.clear();
    // The second click of a double-click arrives as a double-click message.
    editor->onLeftButtonDoubleClick(c.x, c.y);
    EXPECT_THAT(log, ElementsAre(begin(ParamId::MonoCheck), perform(ParamId::MonoCheck, 0.0), end(ParamId::MonoCheck)));
    EXPECT_TRUE(ui->menus.empty());
}

TEST_F(MouseTest, DoubleClickResetsToTheDefault) {
    setValue(ParamId::Cutoff, 0.9);
    setValue(ParamId::Waveform, 1.0);
    log.clear();
    for (ParamId id : {ParamId::Cutoff, ParamId::Waveform}) {
        const auto c = centre(id);
        editor->onLeftButtonDoubleClick(c.x, c.y);
    }
    const auto& d = normalizedDefaults();
    EXPECT_THAT(log, ElementsAre(begin(ParamId::Cutoff), perform(ParamId::Cutoff, d[ParamId::Cutoff]),
                                 end(ParamId::Cutoff), begin(ParamId::Waveform),
                                 perform(ParamId::Waveform, d[ParamId::Waveform]), end(ParamId::Waveform)));
}

TEST_F(MouseTest, DoubleClickOnSyncChoosesDottedEighthWhateverTheState) {
    selectPage(EditorPage::DelayPage);
    setValue(ParamId::DelaySync, plainToNormalized(ParamId::DelaySync, 1));
    setValue(ParamId::DelayLongSync, 1.0);
    log.clear();
    const auto c = centre(ParamId::DelaySync);
    editor->onLeftButtonDoubleClick(c.x, c.y);
    const double dotted = plainToNormalized(ParamId::DelaySync, 3);
    EXPECT_THAT(log, ElementsAre(groupStart(), begin(ParamId::DelaySync), perform(ParamId::DelaySync, dotted),
                                 end(ParamId::DelaySync), begin(ParamId::DelayLongSync),
                                 perform(ParamId::DelayLongSync, 0.0), end(ParamId::DelayLongSync), groupEnd()));
    EXPECT_NEAR(value(ParamId::DelaySync), normalizedDefaults()[ParamId::DelaySync], 1e-12);
    EXPECT_NEAR(value(ParamId::DelayLongSync), normalizedDefaults()[ParamId::DelayLongSync], 1e-12);
}

TEST_F(MouseTest, DoubleClickDuringADragEndsTheDragFirst) {
    setValue(ParamId::Cutoff, 0.2);
    log.clear();
    const auto c = centre(ParamId::Cutoff);
    editor->onLeftButtonDown(c.x, c.y);
    editor->onMouseMove(c.x, c.y - 25, false);
    editor->onLeftButtonDoubleClick(c.x, c.y - 25);
    const double d = normalizedDefaults()[ParamId::Cutoff];
    EXPECT_THAT(log, ElementsAre(begin(ParamId::Cutoff), perform(ParamId::Cutoff, 0.3), end(ParamId::Cutoff),
                                 begin(ParamId::Cutoff), perform(ParamId::Cutoff, d), end(ParamId::Cutoff)));
    EXPECT_EQ(editor->mouse().dragIndex(), -1);
}

// Touching an ADSR knob while the envelope is CLASSIC first switches it to ADSR in
// its own complete edit; once ADSR, nothing extra is sent.
TEST_F(MouseTest, AdsrKnobSwitchesTheEnvelopeOnInItsOwnEdit) {
    selectPage(EditorPage::AmpEnvelopePage);
    const auto modeSwitch = {begin(ParamId::AmpEnvelopeMode), perform(ParamId::AmpEnvelopeMode, 1.0),
                             end(ParamId::AmpEnvelopeMode)};

    setValue(ParamId::AmpEnvelopeMode, 0.0);
    setValue(ParamId::AmpDecay, 0.5);
    log.clear();
    wheelOver(ParamId::AmpDecay, 120);
    EditLog expected{begin(ParamId::AmpDecay)};
    expected.insert(expected.end(), modeSwitch);
    expected.push_back(perform(ParamId::AmpDecay, 0.515));
    expected.push_back(end(ParamId::AmpDecay));
    EXPECT_EQ(log, expected);

    // A drag switches once, at its first move.
    setValue(ParamId::AmpEnvelopeMode, 0.0);
    log.clear();
    const auto c = centre(ParamId::AmpDecay);
    editor->onLeftButtonDown(c.x, c.y);
    editor->onMouseMove(c.x, c.y - 10, false);
    editor->onMouseMove(c.x, c.y - 20, false);
    editor->onLeftButtonUp();
    expected = {begin(ParamId::AmpDecay)};
    expected.insert(expected.end(), modeSwitch);
    expected.push_back(perform(ParamId::AmpDecay, 0.515 + 0.04));
    expected.push_back(perform(ParamId::AmpDecay, 0.515 + 0.08));
    expected.push_back(end(ParamId::AmpDecay));
    EXPECT_EQ(log, expected);

    // A double-click reset switches too.
    setValue(ParamId::AmpEnvelopeMode, 0.0);
    log.clear();
    editor->onLeftButtonDoubleClick(c.x, c.y);
    expected = {begin(ParamId::AmpDecay)};
    expected.insert(expected.end(), modeSwitch);
    expected.push_back(perform(ParamId::AmpDecay, normalizedDefaults()[ParamId::AmpDecay]));
    expected.push_back(end(ParamId::AmpDecay));
    EXPECT_EQ(log, expected);

    // Already ADSR: the knob's edit alone.
    log.clear();
    wheelOver(ParamId::AmpSustain, -120);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], begin(ParamId::AmpSustain));
}

TEST_F(MouseTest, ClickingATabEndsTheDragExactlyOnce) {
    for (bool lossReported : {true, false}) {
        window.reportCaptureLossOnRelease = lossReported;
        selectPage(EditorPage::SpatializerPage);
        setValue(ParamId::Cutoff, 0.2);
        log.clear();
        const auto c = centre(ParamId::Cutoff);
        editor->onLeftButtonDown(c.x, c.y);
        editor->onMouseMove(c.x, c.y - 50, false);
        const Rect tab = tabRect(0);
        editor->onLeftButtonDown(static_cast<int>(tab.x + 5), static_cast<int>(tab.y + 5));
        editor->onLeftButtonUp();
        editor->onCaptureLost();
        EXPECT_THAT(log, ElementsAre(begin(ParamId::Cutoff), perform(ParamId::Cutoff, 0.4), end(ParamId::Cutoff)));
        EXPECT_FALSE(window.captured);
        EXPECT_EQ(editor->mouse().currentPage(), 0);
        EXPECT_EQ(editor->mouse().hoverIndex(), -1);
        EXPECT_EQ(editor->mouse().dragIndex(), -1);
    }
}

TEST_F(MouseTest, ReleaseAndCaptureLossEachEndADragOnce) {
    log.clear();
    const auto c = centre(ParamId::Resonance);
    // Release: the capture loss that follows finds no drag.
    editor->onLeftButtonDown(c.x, c.y);
    editor->onLeftButtonUp();
    editor->onCaptureLost();
    // Capture taken away while dragging, then the button comes up.
    editor->onLeftButtonDown(c.x, c.y);
    editor->onCaptureLost();
    editor->onLeftButtonUp();
    EXPECT_THAT(log, ElementsAre(begin(ParamId::Resonance), end(ParamId::Resonance), begin(ParamId::Resonance),
                                 end(ParamId::Resonance)));
}

TEST_F(MouseTest, APressWithoutAReleaseStillClosesTheFirstEdit) {
    // A window system that loses a release must not leave the host with an open edit.
    log.clear();
    const auto a = centre(ParamId::Cutoff);
    const auto b = centre(ParamId::Resonance);
    editor->onLeftButtonDown(a.x, a.y);
    editor->onLeftButtonDown(b.x, b.y);
    editor->onLeftButtonUp();
    EXPECT_THAT(log, ElementsAre(begin(ParamId::Cutoff), end(ParamId::Cutoff), begin(ParamId::Resonance),
                                 end(ParamId::Resonance)));
}

TEST_F(MouseTest, RemovingTheViewEndsTheDragBeforeTheWindowGoes) {
    setValue(ParamId::Cutoff, 0.2);
    log.clear();
    const auto c = centre(ParamId::Cutoff);
    editor->onLeftButtonDown(c.x, c.y);
    editor->onMouseMove(c.x, c.y - 125, false);
    ASSERT_EQ(editor->removed(), Steinberg::kResultOk);
    EXPECT_THAT(log,
                ElementsAre(begin(ParamId::Cutoff), perform(ParamId::Cutoff, 0.7), end(ParamId::Cutoff), windowGone()));
    // A late button-up from the old window sends nothing more.
    editor->onLeftButtonUp();
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(MouseTest, DestroyingTheViewEndsTheDragToo) {
    log.clear();
    const auto c = centre(ParamId::Glide);
    editor->onLeftButtonDown(c.x, c.y);
    editor->release();
    editor = nullptr;
    EXPECT_THAT(log, ElementsAre(begin(ParamId::Glide), end(ParamId::Glide), windowGone()));
}

TEST_F(MouseTest, HitTestingTakesLiveRowsInTableOrder) {
    auto& mouse = editor->mouse();
    const auto idx = [](ParamId id) { return controlIndexOf(id); };
    // Same spot, different pages: the spatializer's POSITION and the envelope's DECAY.
    EXPECT_EQ(mouse.hitTestControl(688, 548), idx(ParamId::SpatialPosition));
    selectPage(EditorPage::AmpEnvelopePage);
    EXPECT_EQ(mouse.hitTestControl(688, 548), idx(ParamId::AmpDecay));
    selectPage(EditorPage::SpatializerPage);

    const struct {
        int x, y;
        std::int32_t expected;
    } cases[] = {
        // CUTOFF at (416, 200), r 29: x in [373, 459], y in [159, 255] (caption and value text included).
        {373, 200, idx(ParamId::Cutoff)},
        {459, 255, idx(ParamId::Cutoff)},
        {372, 200, -1},
        {416, 256, -1},
        {416, 159, idx(ParamId::Cutoff)},
        // WAVE button (40, 143, 124 x 28): edges inclusive.
        {40, 143, idx(ParamId::Waveform)},
        {164, 171, idx(ParamId::Waveform)},
        {165, 171, -1},
        // OCTAVE (64, 245) and TRANSPOSE (139, 245), both r 22: the gap between them.
        {100, 245, idx(ParamId::Octave)},
        {101, 245, -1},
        {103, 245, idx(ParamId::Transpose)},
        {5, 5, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mouse.hitTestControl(c.x, c.y), c.expected) << c.x << "," << c.y;

    // Device positions are divided by the scale factor.
    ASSERT_EQ(editor->setContentScaleFactor(2.0f), Steinberg::kResultOk);
    EXPECT_EQ(mouse.hitTestControl(918, 510), idx(ParamId::Cutoff));
    EXPECT_EQ(mouse.hitTestControl(373, 200), -1);
}

TEST_F(MouseTest, OverlappingRowsGoToTheFirstInTableOrder) {
    // The shipped layout has no overlaps, so a two-row table shows the rule.
    const std::array<ControlSpec, 2> rows{{
        {static_cast<std::int32_t>(ParamId::Cutoff), 100, 100, 30, 0, "A", false, kAlwaysShown},
        {static_cast<std::int32_t>(ParamId::Resonance), 120, 100, 30, 0, "B", false, kAlwaysShown},
    }};
    const double scale = 1.0;
    WindowRecord record;
    FakeWindow w(record);
    PresetBrowser browser(*controller, *ui, w, scale);
    MouseInteraction mouse(*controller, *ui, w, browser, scale, rows);
    EXPECT_EQ(mouse.hitTestControl(110, 100), 0);
    EXPECT_EQ(mouse.hitTestControl(150, 100), 1);
    EXPECT_EQ(mouse.hitTestControl(50, 100), -1);
}

TEST(TopBarHitTest, ZonesFollowTheirRectangles) {
    const struct {
        float x, y;
        TopZone expected;
    } cases[] = {
        {620, 74, TopZone::SaveAs},     {724, 95, TopZone::SaveAs},     {725, 80, TopZone::None},
        {734, 80, TopZone::Load},       {798, 80, TopZone::Load},       {809, 80, TopZone::Folder},
        {879, 95, TopZone::Folder},     {880, 80, TopZone::None},       {700, 96, TopZone::None},
        {478, 26, TopZone::PresetName}, {879, 69, TopZone::PresetName}, {477, 40, TopZone::None},
        {600, 70, TopZone::None},       {600, 73, TopZone::None},       {620, 73, TopZone::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MouseInteraction::hitTestTopBar(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(MouseTest, HoverFollowsTheMouseAndClearsOnLeave) {
    const int before = window.invalidations;
    const auto c = centre(ParamId::Cutoff);
    editor->onMouseMove(c.x, c.y, false);
    EXPECT_EQ(editor->mouse().hoverIndex(), controlIndexOf(ParamId::Cutoff));
    EXPECT_EQ(window.invalidations, before + 1);
    EXPECT_GE(window.leaveRequests, 1);
    editor->onMouseMove(c.x + 1, c.y, false); // same control: no repaint
    EXPECT_EQ(window.invalidations, before + 1);
    editor->onMouseMove(650, 80, false);
    EXPECT_EQ(editor->mouse().hoverIndex(), -1);
    EXPECT_EQ(editor->mouse().hoverZone(), TopZone::SaveAs);
    EXPECT_EQ(window.invalidations, before + 2);
    editor->onMouseLeave();
    EXPECT_EQ(editor->mouse().hoverZone(), TopZone::None);
    EXPECT_EQ(window.invalidations, before + 3);

    // While dragging, hover stays as it was and leaving changes nothing.
    editor->onMouseMove(c.x, c.y, false);
    editor->onLeftButtonDown(c.x, c.y);
    editor->onMouseLeave();
    EXPECT_EQ(editor->mouse().hoverIndex(), controlIndexOf(ParamId::Cutoff));
    editor->onLeftButtonUp();
}

TEST_F(MouseTest, PressOnEmptySpaceOrWheelOutsideChangesNothing) {
    log.clear();
    const int before = window.invalidations;
    editor->onLeftButtonDown(5, 770);
    editor->onLeftButtonUp();
    editor->onMouseWheel(5, 770, 120, false);
    editor->onLeftButtonDoubleClick(5, 770);
    EXPECT_THAT(log, ::testing::IsEmpty());
    EXPECT_EQ(window.invalidations, before);
    EXPECT_TRUE(ui->menus.empty());
}

TEST_F(MouseTest, TopBarClicksReachTheBrowser) {
    click(device(650, 80));
    click(device(760, 80));
    click(device(840, 80));
    ASSERT_EQ(ui->dialogs.size(), 2u);
    EXPECT_EQ(ui->dialogs[0].mode, FileDialogMode::Save);
    EXPECT_EQ(ui->dialogs[1].mode, FileDialogMode::Load);
    EXPECT_EQ(ui->openedFolders.size(), 1u);
    click(device(600, 40));
    EXPECT_EQ(ui->menus.size(), 1u);

    // ">" from the first factory preset goes to the second, "<" back again.
    controller->selectFactoryPreset(0);
    click(device(860, 40));
    EXPECT_EQ(controller->displayedPresetName(), "02  Warehouse Teeth");
    click(device(820, 40));
    EXPECT_EQ(controller->displayedPresetName(), "01  Liquid Circuit");
}

} // namespace
} // namespace zorvane
