#include "controller_fixture.h"

#include <algorithm>

#include "presets/factory_bank.h"

#include <cmath>
#include <string>

namespace zorvane::test {
namespace {

using namespace Steinberg;
using Kind = host::RecordingComponentHandler::Kind;

constexpr ParamId kPerformanceControls[] = {ParamId::PitchBend, ParamId::ModWheel, ParamId::SustainPedal,
                                            ParamId::AllNotesOff, ParamId::Bypass};

PresetData userPreset(const std::string& name) {
    PresetData p;
    p.name = name;
    p.values[ParamId::Cutoff] = 0.61;
    p.values[ParamId::Decay] = 0.2;
    p.values[ParamId::SpatialWidth] = 0.9;
    return p;
}

TEST_F(ControllerTest, ApplyPresetValuesIsOneGroupedEditOfTheSoundParameters) {
    ParamValues values{};
    for (std::size_t i = 0; i < kParamCount; ++i)
        values[i] = static_cast<double>(i) / 100.0;
    set(ParamId::PitchBend, 0.9);
    set(ParamId::Bypass, 1.0);

    controller->applyPresetValues(values);

    const auto calls = handler.calls();
    ASSERT_EQ(calls.size(), 1u + 80u * 3u + 2u);
    EXPECT_EQ(calls.front().kind, Kind::StartGroupEdit);
    std::size_t at = 1;
    for (std::size_t i = 0; i < kParamCount; ++i) {
        if (isPerformanceControl(paramAt(i))) continue;
        SCOPED_TRACE(kParamSpecs[i].name);
        EXPECT_EQ(calls[at].kind, Kind::BeginEdit);
        EXPECT_EQ(calls[at].id, i);
        EXPECT_EQ(calls[at + 1].kind, Kind::PerformEdit);
        EXPECT_EQ(calls[at + 1].id, i);
        EXPECT_EQ(calls[at + 1].value, values[i]);
        EXPECT_EQ(calls[at + 2].kind, Kind::EndEdit);
        EXPECT_EQ(calls[at + 2].id, i);
        EXPECT_EQ(controller->getParamNormalized(static_cast<Vst::ParamID>(i)), values[i]);
        at += 3;
    }
    EXPECT_EQ(calls[at].kind, Kind::FinishGroupEdit);
    EXPECT_EQ(calls[at + 1].kind, Kind::SetDirty);
    EXPECT_EQ(calls[at + 1].flags, 1);

    EXPECT_EQ(value(ParamId::PitchBend), 0.9);
    EXPECT_EQ(value(ParamId::Bypass), 1.0);
    EXPECT_EQ(value(ParamId::ModWheel), normalizedDefaults()[ParamId::ModWheel]);
}

TEST_F(ControllerTest, CaptureLeavesThePerformanceControlsAtTheirDefaults) {
    set(ParamId::Cutoff, 0.3);
    for (ParamId id : kPerformanceControls)
        set(id, 1.0);
    const ParamValues captured = controller->captureCurrentValues();
    for (std::size_t i = 0; i < kParamCount; ++i) {
        const double expected = isPerformanceControl(paramAt(i)) ? normalizedDefaults()[i] : value(paramAt(i));
        EXPECT_EQ(captured[i], expected) << i;
    }
    EXPECT_EQ(captured[ParamId::Cutoff], 0.3);
}

TEST_F(ControllerTest, FreshInstanceShowsTheFirstFactoryPreset) {
    EXPECT_EQ(controller->findMatchingFactoryPreset(), 0);
    EXPECT_EQ(controller->displayedPresetName(), "01  Liquid Circuit");
}

TEST_F(ControllerTest, SelectingAFactoryPresetAppliesItAndClearsTheUserReference) {
    controller->rememberSavedPreset(userPreset("Mine"));
    set(ParamId::ModWheel, 0.4);
    handler.clear();

    ASSERT_TRUE(controller->selectFactoryPreset(1));
    EXPECT_EQ(controller->referencePreset().name, "");
    EXPECT_EQ(controller->findMatchingFactoryPreset(), 1);
    EXPECT_EQ(controller->displayedPresetName(), "02  Warehouse Teeth");
    EXPECT_NEAR(controller->normalizedParamToPlain(static_cast<Vst::ParamID>(ParamId::Cutoff), value(ParamId::Cutoff)),
                260.0, 1e-9);
    EXPECT_EQ(value(ParamId::ModWheel), 0.4);
    EXPECT_EQ(handler.callsOf(Kind::StartGroupEdit).size(), 1u);
    const auto edits = handler.callsOf(Kind::PerformEdit);
    EXPECT_EQ(std::count_if(edits.begin(), edits.end(), [](const auto& e) { return e.id < kParamCount; }), 80);

    // Entry 21 stores MORPH 25 %; the macro is applied later, not to the stored values.
    ASSERT_TRUE(controller->selectFactoryPreset(20));
    EXPECT_NEAR(controller->normalizedParamToPlain(static_cast<Vst::ParamID>(ParamId::Morph), value(ParamId::Morph)),
                25.0, 1e-9);
    EXPECT_EQ(controller->displayedPresetName(), "21  MORPH Warehouse Rise");

    // Entry 1 is the defaults.
    ASSERT_TRUE(controller->selectFactoryPreset(0));
    for (std::size_t i = 0; i < kParamCount; ++i) {
        if (!isPerformanceControl(paramAt(i))) {
            EXPECT_EQ(controller->getParamNormalized(static_cast<Vst::ParamID>(i)), normalizedDefaults()[i]) << i;
        }
    }
}

TEST_F(ControllerTest, EveryFactoryPresetIsRecognisedAfterSelection) {
    for (int i = 0; i < static_cast<int>(kFactoryPresetCount); ++i) {
        ASSERT_TRUE(controller->selectFactoryPreset(i));
        EXPECT_EQ(controller->findMatchingFactoryPreset(), i);
        EXPECT_EQ(controller->displayedPresetName(), factoryPresetBank()[static_cast<std::size_t>(i)].name);
    }
}

TEST_F(ControllerTest, OutOfRangeFactoryIndexChangesNothing) {
    set(ParamId::Cutoff, 0.77);
    controller->rememberSavedPreset(userPreset("Mine"));
    handler.clear();
    for (int index : {24, -1, 1000, -2147483647 - 1}) {
        EXPECT_FALSE(controller->selectFactoryPreset(index)) << index;
    }
    EXPECT_TRUE(handler.calls().empty());
    EXPECT_EQ(value(ParamId::Cutoff), 0.77);
    EXPECT_EQ(controller->referencePreset().name, "Mine");
}

TEST_F(ControllerTest, SmallChangesAwayFromAFactorySoundShowCustomAndBack) {
    ASSERT_TRUE(controller->selectFactoryPreset(6));
    const double cutoff = value(ParamId::Cutoff);
    set(ParamId::Cutoff, cutoff + 1e-4);
    EXPECT_EQ(controller->findMatchingFactoryPreset(), -1);
    EXPECT_EQ(controller->displayedPresetName(), "CUSTOM / MODIFIED");
    set(ParamId::Cutoff, cutoff + 0.9e-5);
    EXPECT_EQ(controller->displayedPresetName(), "07  Acid Razor");
}

TEST_F(ControllerTest, PerformanceControlsNeverChangeTheDisplayedName) {
    ASSERT_TRUE(controller->selectFactoryPreset(3));
    for (ParamId id : kPerformanceControls) {
        set(id, 1.0);
        EXPECT_EQ(controller->displayedPresetName(), "04  Deep Current") << specOf(id).name;
    }
    controller->loadPresetData(userPreset("Mine"));
    for (ParamId id : kPerformanceControls) {
        set(id, 0.0);
        EXPECT_EQ(controller->displayedPresetName(), "Mine") << specOf(id).name;
    }
}

TEST_F(ControllerTest, LoadedUserPresetIsNamedAndMarkedWhenChanged) {
    handler.clear();
    ASSERT_TRUE(controller->loadPresetData(userPreset("My Acid Preset")));
    EXPECT_EQ(handler.callsOf(Kind::StartGroupEdit).size(), 1u);
    const auto edits = handler.callsOf(Kind::PerformEdit);
    EXPECT_EQ(std::count_if(edits.begin(), edits.end(), [](const auto& e) { return e.id < kParamCount; }), 80);
    EXPECT_EQ(value(ParamId::Cutoff), 0.61);
    EXPECT_EQ(controller->displayedPresetName(), "My Acid Preset");

    set(ParamId::Resonance, 0.1);
    EXPECT_EQ(controller->displayedPresetName(), "My Acid Preset *");
    set(ParamId::Resonance, normalizedDefaults()[ParamId::Resonance]);
    EXPECT_EQ(controller->displayedPresetName(), "My Acid Preset");
}

TEST_F(ControllerTest, UserReferenceKeepsItsNameEvenWhenTheSoundIsAFactoryOne) {
    PresetData defaultsUnderAName;
    defaultsUnderAName.name = "Just Defaults";
    ASSERT_TRUE(controller->loadPresetData(defaultsUnderAName));
    EXPECT_EQ(controller->findMatchingFactoryPreset(), 0);
    EXPECT_EQ(controller->displayedPresetName(), "Just Defaults");
}

TEST_F(ControllerTest, UnwritablePresetsAreNotLoaded) {
    struct Case {
        const char* what;
        PresetData preset;
    };
    std::vector<Case> cases;
    cases.push_back({"empty name", userPreset("")});
    cases.push_back({"only blanks", userPreset("   ")});
    cases.push_back({"tab in the name", userPreset("a\tb")});
    cases.push_back({"513-byte name", userPreset(std::string(513, 'x'))});
    cases.push_back({"value above 1", userPreset("ok")});
    cases.back().preset.values[ParamId::Cutoff] = 1.0000001;
    cases.push_back({"NaN value", userPreset("ok")});
    cases.back().preset.values[ParamId::GatorDepth] = std::nan("");

    set(ParamId::Cutoff, 0.05);
    controller->rememberSavedPreset(userPreset("Before"));
    handler.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(controller->loadPresetData(c.preset));
        EXPECT_EQ(controller->referencePreset().name, "Before");
        EXPECT_EQ(value(ParamId::Cutoff), 0.05);
    }
    EXPECT_TRUE(handler.calls().empty());

    // A performance control out of range is not part of the sound: still loadable.
    PresetData odd = userPreset("Odd");
    odd.values[ParamId::PitchBend] = 7.0;
    EXPECT_TRUE(controller->loadPresetData(odd));
}

TEST_F(ControllerTest, RememberSavedPresetMarksDirtyWithoutEditing) {
    const PresetData saved = userPreset("Saved One");
    controller->rememberSavedPreset(saved);
    EXPECT_EQ(controller->referencePreset().name, "Saved One");
    EXPECT_EQ(controller->referencePreset().values, saved.values);
    const auto calls = handler.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, Kind::SetDirty);
    EXPECT_EQ(calls[0].flags, 1);
    // The parameters were not touched, so the sound differs from the saved one.
    EXPECT_EQ(controller->displayedPresetName(), "Saved One *");
}

TEST_F(ControllerTest, RestoringOnlyTheProcessorStateNeverShowsAStaleUserName) {
    ASSERT_TRUE(controller->loadPresetData(userPreset("Stale")));
    std::vector<double> values(normalizedDefaults().begin(), normalizedDefaults().end());
    ASSERT_EQ(controller->setComponentState(host::makeMemoryStream(processorStateBytes(values))), kResultOk);
    EXPECT_EQ(controller->displayedPresetName(), "01  Liquid Circuit");
    values[index(ParamId::Cutoff)] = 0.99;
    ASSERT_EQ(controller->setComponentState(host::makeMemoryStream(processorStateBytes(values))), kResultOk);
    EXPECT_EQ(controller->displayedPresetName(), "CUSTOM / MODIFIED");
}

TEST_F(ControllerTest, EditsWithoutAHostStillUpdateTheController) {
    controller->setComponentHandler(nullptr);
    ASSERT_TRUE(controller->selectFactoryPreset(9));
    EXPECT_EQ(controller->displayedPresetName(), "10  Siren Overdrive");
}

} // namespace
} // namespace zorvane::test
