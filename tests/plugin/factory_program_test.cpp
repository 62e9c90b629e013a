// The factory bank as the host's own preset list: the program list, the
// program-change parameter, and what choosing a program does.
#include "controller_fixture.h"

#include "presets/factory_bank.h"

#include "base/source/updatehandler.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <limits>
#include <string>
#include <thread>

namespace zorvane::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using Kind = host::RecordingComponentHandler::Kind;

constexpr ParamID kProgram = Controller::kFactoryProgramParamId;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// What a host sends for program i: i / 23, kept in single precision as Ardour does.
double hostValueFor(int index) { return static_cast<float>(index / 23.0); }

// An edit of the program parameter, or news of the program list.
bool touchesProgram(const host::RecordingComponentHandler::Call& call) {
    const bool edit = call.kind == Kind::BeginEdit || call.kind == Kind::PerformEdit || call.kind == Kind::EndEdit;
    return (edit && call.id == kProgram) || call.kind == Kind::NotifyProgramListChange;
}

std::string bankName(int index) { return factoryPresetBank()[static_cast<std::size_t>(index)].name; }

PresetData userPreset(const std::string& name) {
    PresetData p;
    p.name = name;
    p.values[ParamId::Cutoff] = 0.61;
    p.values[ParamId::Resonance] = 0.2;
    return p;
}

TEST_F(ControllerTest, FactoryBankIsTheRootUnitsProgramList) {
    ASSERT_EQ(controller->getProgramListCount(), 1);
    ProgramListInfo list{};
    ASSERT_EQ(controller->getProgramListInfo(0, list), kResultTrue);
    EXPECT_EQ(list.id, Controller::kFactoryProgramListId);
    EXPECT_EQ(narrow(list.name), "Factory presets");
    ASSERT_EQ(list.programCount, 24);
    for (int32 i = 0; i < list.programCount; ++i) {
        String128 name{};
        ASSERT_EQ(controller->getProgramName(list.id, i, name), kResultTrue);
        EXPECT_EQ(narrow(name), bankName(i));
    }

    String128 name{};
    EXPECT_EQ(controller->getProgramName(list.id, 24, name), kResultFalse);
    EXPECT_EQ(controller->getProgramName(list.id, -1, name), kResultFalse);
    EXPECT_EQ(controller->getProgramName(list.id + 1, 0, name), kResultFalse);
    EXPECT_EQ(controller->getProgramListInfo(1, list), kResultFalse);
}

TEST_F(ControllerTest, ProgramChangeParameterFollowsTheSoundParameters) {
    ParameterInfo info{};
    ASSERT_EQ(controller->getParameterInfo(85, info), kResultOk);
    EXPECT_EQ(info.id, kProgram);
    EXPECT_EQ(narrow(info.title), "Factory preset");
    EXPECT_EQ(info.units[0], 0);
    EXPECT_EQ(info.stepCount, 23);
    EXPECT_EQ(info.defaultNormalizedValue, 0.0);
    // The unit is what ties it to the program list for the host.
    EXPECT_EQ(info.unitId, kRootUnitId);
    // Not automatable, hidden or read-only: a program selector only.
    EXPECT_EQ(info.flags, ParameterInfo::kIsList | ParameterInfo::kIsProgramChange);
    EXPECT_EQ(controller->getParamNormalized(kProgram), 0.0);
}

TEST_F(ControllerTest, ProgramValuesNameTheirPreset) {
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(bankName(i));
        String128 text{};
        ASSERT_EQ(controller->getParamStringByValue(kProgram, hostValueFor(i), text), kResultOk);
        EXPECT_EQ(narrow(text), bankName(i));
        EXPECT_EQ(controller->normalizedParamToPlain(kProgram, hostValueFor(i)), i);
        EXPECT_DOUBLE_EQ(controller->plainParamToNormalized(kProgram, i), i / 23.0);

        String16 typed = widen(bankName(i));
        ParamValue parsed = -1.0;
        ASSERT_EQ(controller->getParamValueByString(kProgram, typed.data(), parsed), kResultOk);
        EXPECT_DOUBLE_EQ(parsed, i / 23.0);
    }

    // Values a host should not send still name an entry at an end of the bank.
    const struct {
        double value;
        int index;
    } edges[] = {{kNaN, 0}, {kInf, 0}, {-0.5, 0}, {1.5, 23}, {1.0, 23}, {0.999, 23}, {0.04, 0}, {0.042, 1}};
    for (const auto& e : edges) {
        String128 text{};
        ASSERT_EQ(controller->getParamStringByValue(kProgram, e.value, text), kResultOk) << e.value;
        EXPECT_EQ(narrow(text), bankName(e.index)) << e.value;
        EXPECT_EQ(controller->normalizedParamToPlain(kProgram, e.value), e.index) << e.value;
    }
    const struct {
        double plain;
        double normalized;
    } plains[] = {{kNaN, 0.0}, {-3.0, 0.0}, {99.0, 1.0}, {11.5, 0.5}};
    for (const auto& p : plains)
        EXPECT_DOUBLE_EQ(controller->plainParamToNormalized(kProgram, p.plain), p.normalized) << p.plain;

    // Only an exact name names a preset.
    for (const char* text : {"01 Liquid Circuit", "01  liquid circuit", "01  Liquid", "01  Liquid Circuit ", "", "1"}) {
        String16 typed = widen(text);
        ParamValue parsed = 0.25;
        EXPECT_EQ(controller->getParamValueByString(kProgram, typed.data(), parsed), kResultFalse) << text;
        EXPECT_EQ(parsed, 0.25);
    }
}

TEST_F(ControllerTest, HostProgramChangeDoesWhatTheEditorsFactoryMenuDoes) {
    // A second controller in the same state chooses through the editor's path.
    host::RecordingComponentHandler editorHandler;
    IPtr<Controller> editorSide = owned(new Controller);
    ASSERT_EQ(editorSide->initialize(nullptr), kResultOk);
    ASSERT_EQ(editorSide->setComponentHandler(&editorHandler), kResultTrue);

    for (int index : {0, 4, 13, 23}) {
        SCOPED_TRACE(bankName(index));
        for (Controller* c : {controller.get(), editorSide.get()}) {
            ASSERT_TRUE(c->loadPresetData(userPreset("Mine")));
            c->setParamNormalized(static_cast<ParamID>(ParamId::PitchBend), 0.9);
            c->setParamNormalized(static_cast<ParamID>(ParamId::Bypass), 1.0);
        }
        handler.clear();
        editorHandler.clear();

        ASSERT_EQ(controller->setParamNormalized(kProgram, hostValueFor(index)), kResultTrue);
        ASSERT_TRUE(editorSide->selectFactoryPreset(index));

        // The same, but for the editor's report of its choice to the host: the
        // host knows its own choice already.
        const auto calls = handler.calls();
        auto expected = editorHandler.calls();
        ASSERT_GE(expected.size(), 4u);
        expected.resize(expected.size() - 4);
        ASSERT_EQ(calls.size(), expected.size());
        for (std::size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].kind, expected[i].kind) << i;
            EXPECT_EQ(calls[i].id, expected[i].id) << i;
            EXPECT_EQ(calls[i].value, expected[i].value) << i;
            EXPECT_EQ(calls[i].flags, expected[i].flags) << i;
        }
        // One grouped edit of the 80 sound parameters, with the bank's values.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front().kind, Kind::StartGroupEdit);
        const auto edits = handler.callsOf(Kind::PerformEdit);
        ASSERT_EQ(edits.size(), 80u);
        for (const auto& edit : edits) {
            ASSERT_LT(edit.id, kParamCount);
            EXPECT_FALSE(isPerformanceControl(paramAt(edit.id))) << edit.id;
            EXPECT_EQ(edit.value, factoryPresetBank()[static_cast<std::size_t>(index)].values[edit.id]) << edit.id;
        }

        for (std::size_t i = 0; i < kParamCount; ++i) {
            const auto id = static_cast<ParamID>(i);
            EXPECT_EQ(controller->getParamNormalized(id), editorSide->getParamNormalized(id)) << i;
        }
        EXPECT_EQ(controller->referencePreset().name, "");
        EXPECT_EQ(controller->displayedPresetName(), bankName(index));
        EXPECT_EQ(value(ParamId::PitchBend), 0.9);
        EXPECT_EQ(value(ParamId::Bypass), 1.0);
        // Both ways, the program parameter shows the entry chosen last.
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(kProgram), index / 23.0);
        EXPECT_DOUBLE_EQ(editorSide->getParamNormalized(kProgram), index / 23.0);
    }

    editorSide->setComponentHandler(nullptr);
    editorSide->terminate();
}

// The editor's choice reaches the host's preset display as the host's own choice
// would: the program parameter moves through the edit calls, after the sound, and
// the host hears the program list's entry changed. A host that answers by choosing
// that entry itself (Ardour, from inside the notification) gets no second sound.
TEST_F(ControllerTest, TheEditorsFactoryChoiceMovesTheHostsProgramOnce) {
    for (const bool hostAnswers : {false, true}) {
        SCOPED_TRACE(hostAnswers ? "host chooses the entry it was told of" : "host only listens");
        std::vector<tresult> answers;
        if (hostAnswers) {
            handler.onCall = [&](const host::RecordingComponentHandler::Call& call) {
                if (call.kind != Kind::NotifyProgramListChange) return;
                const auto chosen = static_cast<float>(controller->getParamNormalized(kProgram));
                answers.push_back(controller->setParamNormalized(kProgram, chosen));
            };
        }
        for (int index : {5, 0, 23, 23}) {
            SCOPED_TRACE(bankName(index));
            set(ParamId::Cutoff, 0.01);
            handler.clear();
            ASSERT_TRUE(controller->selectFactoryPreset(index));

            const auto calls = handler.calls();
            ASSERT_GE(calls.size(), 4u);
            const auto* report = &calls[calls.size() - 4];
            EXPECT_EQ(report[0].kind, Kind::BeginEdit);
            EXPECT_EQ(report[0].id, kProgram);
            EXPECT_EQ(report[1].kind, Kind::PerformEdit);
            EXPECT_EQ(report[1].id, kProgram);
            EXPECT_DOUBLE_EQ(report[1].value, index / 23.0);
            EXPECT_EQ(report[2].kind, Kind::EndEdit);
            EXPECT_EQ(report[2].id, kProgram);
            EXPECT_EQ(report[3].kind, Kind::NotifyProgramListChange);
            EXPECT_EQ(report[3].id, Controller::kFactoryProgramListId);
            EXPECT_EQ(report[3].flags, index);
            // Before the report: the sound, once, and nothing about the program.
            EXPECT_EQ(handler.callsOf(Kind::StartGroupEdit).size(), 1u);
            const auto edits = handler.callsOf(Kind::PerformEdit);
            EXPECT_EQ(edits.size(), 81u);
            for (std::size_t i = 0; i + 4 < calls.size(); ++i)
                EXPECT_FALSE(touchesProgram(calls[i])) << i;
            EXPECT_EQ(controller->displayedPresetName(), bankName(index));
            EXPECT_DOUBLE_EQ(controller->getParamNormalized(kProgram), index / 23.0);
        }
        if (hostAnswers) {
            EXPECT_EQ(answers, std::vector<tresult>(4, kResultTrue));
        }
        handler.onCall = nullptr;
    }
}

// A user preset or a turned knob is no entry of the host's list: the program
// parameter stays where it was (the host shows its entry as modified).
TEST_F(ControllerTest, UserPresetsAndEditsLeaveTheHostsProgramWhereItIs) {
    ASSERT_TRUE(controller->selectFactoryPreset(7));
    handler.clear();
    ASSERT_TRUE(controller->loadPresetData(userPreset("Mine")));
    const auto cutoff = static_cast<ParamID>(ParamId::Cutoff);
    controller->beginEdit(cutoff);
    controller->setParamNormalized(cutoff, 0.4);
    controller->performEdit(cutoff, 0.4);
    controller->endEdit(cutoff);
    controller->resetReferencePreset();
    set(ParamId::Resonance, 0.77);
    EXPECT_EQ(controller->displayedPresetName(), "CUSTOM / MODIFIED");

    ASSERT_FALSE(handler.calls().empty());
    for (const auto& call : handler.calls())
        EXPECT_FALSE(touchesProgram(call)) << host::toString(call.kind);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(kProgram), 7 / 23.0);
}

TEST_F(ControllerTest, ChoosingTheCurrentProgramAgainRestoresIt) {
    ASSERT_EQ(controller->setParamNormalized(kProgram, hostValueFor(6)), kResultTrue);
    setPlain(ParamId::Cutoff, 2000.0);
    ASSERT_EQ(controller->displayedPresetName(), "CUSTOM / MODIFIED");
    handler.clear();

    ASSERT_EQ(controller->setParamNormalized(kProgram, hostValueFor(6)), kResultTrue);
    EXPECT_EQ(controller->displayedPresetName(), "07  Acid Razor");
    EXPECT_EQ(handler.callsOf(Kind::PerformEdit).size(), 80u);

    // A user preset with exactly that sound is still another preset: choosing the
    // entry makes the factory sound the reference again.
    PresetData sameSound = userPreset("Same");
    sameSound.values = factoryPresetBank()[6].values;
    ASSERT_TRUE(controller->loadPresetData(sameSound));
    handler.clear();
    ASSERT_EQ(controller->setParamNormalized(kProgram, hostValueFor(6)), kResultTrue);
    EXPECT_EQ(controller->referencePreset().name, "");
    EXPECT_EQ(handler.callsOf(Kind::StartGroupEdit).size(), 1u);
}

TEST_F(ControllerTest, ProgramChangesThatAreNoChoiceChangeNothing) {
    ASSERT_TRUE(controller->loadPresetData(userPreset("Mine")));
    handler.clear();
    const ParamValues before = allValues();

    for (double v : {kNaN, kInf, -kInf})
        EXPECT_EQ(controller->setParamNormalized(kProgram, v), kResultFalse) << v;

    // A program change from another thread, as a host's audio thread forwarding
    // MIDI would send it.
    tresult fromAnotherThread = kResultOk;
    std::thread([&] { fromAnotherThread = controller->setParamNormalized(kProgram, hostValueFor(3)); }).join();
    EXPECT_EQ(fromAnotherThread, kResultFalse);

    EXPECT_TRUE(handler.calls().empty());
    EXPECT_EQ(allValues(), before);
    EXPECT_EQ(controller->referencePreset().name, "Mine");
    EXPECT_EQ(controller->getParamNormalized(kProgram), 0.0);
}

TEST_F(ControllerTest, StateRestoredAfterAHostProgramChangeIsSentAsTheSound) {
    // A project's state: a factory sound with one knob turned.
    std::vector<double> saved(factoryPresetBank()[20].values.begin(), factoryPresetBank()[20].values.end());
    saved[index(ParamId::Cutoff)] = 0.6;
    const Bytes state = processorStateBytes(saved);

    // Opening it, the host chooses the project's last program, then restores the state.
    ASSERT_EQ(controller->setParamNormalized(kProgram, hostValueFor(20)), kResultTrue);
    handler.clear();
    ASSERT_EQ(controller->setComponentState(host::makeMemoryStream(state)), kResultOk);
    const auto edits = handler.callsOf(Kind::PerformEdit);
    ASSERT_EQ(edits.size(), 80u);
    for (const auto& edit : edits)
        EXPECT_EQ(edit.value, saved[edit.id]) << edit.id;
    EXPECT_EQ(handler.callsOf(Kind::StartGroupEdit).size(), 1u);
    EXPECT_EQ(value(ParamId::Cutoff), 0.6);

    // Only once: later restores, and restores after the editor's choice, are not sent.
    handler.clear();
    ASSERT_EQ(controller->setComponentState(host::makeMemoryStream(state)), kResultOk);
    ASSERT_TRUE(controller->selectFactoryPreset(3));
    handler.clear();
    ASSERT_EQ(controller->setComponentState(host::makeMemoryStream(state)), kResultOk);
    EXPECT_TRUE(handler.calls().empty());
}

TEST(FactoryProgramListTest, LeavesNoDependencyBehindWithOrWithoutTerminate) {
    // The program list registers its controller with the SDK's update handler;
    // a stale entry would point at a freed controller.
    UpdateHandler* updates = UpdateHandler::instance();
    const std::size_t before = updates->countDependencies();
    for (bool terminate : {true, false}) {
        SCOPED_TRACE(terminate ? "terminated" : "released only");
        IPtr<Controller> c = owned(new Controller);
        ASSERT_EQ(c->initialize(nullptr), kResultOk);
        EXPECT_EQ(updates->countDependencies(), before + 1);
        if (terminate) c->terminate();
        c = nullptr;
        EXPECT_EQ(updates->countDependencies(), before);
    }
}

} // namespace
} // namespace zorvane::test
