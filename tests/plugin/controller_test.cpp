#include "controller_fixture.h"

#include "params/param_text.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <string>

namespace zorvane::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

ParameterInfo infoFor(Controller& c, ParamId id) {
    ParameterInfo info{};
    EXPECT_EQ(c.getParameterInfo(static_cast<int32>(id), info), kResultOk);
    return info;
}

TEST_F(ControllerTest, RegistersEveryParameterFromTheTableInIdOrder) {
    // The table's 85, the factory program change, then the sequencer's four.
    ASSERT_EQ(controller->getParameterCount(), 90);
    for (std::size_t i = 0; i < kParamCount; ++i) {
        const ParamId id = paramAt(i);
        const ParameterInfo info = infoFor(*controller, id);
        SCOPED_TRACE(kParamSpecs[i].name);
        EXPECT_EQ(info.id, i);
        EXPECT_EQ(narrow(info.title), kParamSpecs[i].name);
        EXPECT_EQ(narrow(info.units), kParamSpecs[i].units);
        EXPECT_EQ(info.shortTitle[0], 0);
        EXPECT_EQ(info.stepCount, kParamSpecs[i].stepCount);
        EXPECT_EQ(info.defaultNormalizedValue, normalizedDefaults()[i]);
        EXPECT_EQ(info.unitId, static_cast<UnitID>(kParamSpecs[i].unit));
        // A fresh controller starts at the defaults.
        EXPECT_EQ(value(id), normalizedDefaults()[i]);
    }
}

TEST_F(ControllerTest, NonFiniteHostValuesBecomeSafeValues) {
    const struct {
        double in;
        double out;
    } cases[] = {{std::numeric_limits<double>::quiet_NaN(), 0.0},
                 {std::numeric_limits<double>::infinity(), 0.0},
                 {-std::numeric_limits<double>::infinity(), 0.0},
                 {1.5, 1.0},
                 {-0.5, 0.0},
                 {0.25, 0.25}};
    for (const auto& c : cases) {
        controller->setParamNormalized(index(ParamId::Cutoff), c.in);
        EXPECT_EQ(controller->getParamNormalized(index(ParamId::Cutoff)), c.out) << c.in;
    }
}

TEST_F(ControllerTest, ParameterInfoOutsideTheListIsRefused) {
    for (int32 index : {90, -1, 1000}) {
        ParameterInfo info{};
        info.id = 4242;
        EXPECT_EQ(controller->getParameterInfo(index, info), kResultFalse) << index;
        EXPECT_EQ(info.id, 4242u);
    }
}

TEST_F(ControllerTest, ParameterFlags) {
    struct Case {
        ParamId id;
        int32 flags;
    };
    const Case cases[] = {
        {ParamId::Waveform, ParameterInfo::kCanAutomate},
        {ParamId::Output, ParameterInfo::kCanAutomate},
        {ParamId::PitchBend, ParameterInfo::kIsHidden},
        {ParamId::ModWheel, ParameterInfo::kIsHidden},
        {ParamId::SustainPedal, ParameterInfo::kIsHidden},
        {ParamId::AllNotesOff, ParameterInfo::kIsHidden},
        {ParamId::Bypass, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass},
        {ParamId::DelayLongSync, ParameterInfo::kCanAutomate},
        {ParamId::Morph, ParameterInfo::kCanAutomate},
        {ParamId::GatorPattern, ParameterInfo::kCanAutomate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(specOf(c.id).name);
        EXPECT_EQ(infoFor(*controller, c.id).flags, c.flags);
    }

    // Across the whole list: one bypass, four hidden, no lists or read-only ones.
    int bypass = 0, hidden = 0, automatable = 0;
    for (std::size_t i = 0; i < kParamCount; ++i) {
        const int32 flags = infoFor(*controller, paramAt(i)).flags;
        bypass += (flags & ParameterInfo::kIsBypass) != 0;
        hidden += (flags & ParameterInfo::kIsHidden) != 0;
        automatable += (flags & ParameterInfo::kCanAutomate) != 0;
        EXPECT_EQ(flags & (ParameterInfo::kIsList | ParameterInfo::kIsReadOnly | ParameterInfo::kIsProgramChange), 0)
            << i;
    }
    EXPECT_EQ(bypass, 1);
    EXPECT_EQ(hidden, 4);
    EXPECT_EQ(automatable, 81);
}

TEST_F(ControllerTest, UnitsFormOneRootWithThirteenGroups) {
    ASSERT_EQ(controller->getUnitCount(), 14);
    const char* const names[] = {"Zorvane", "Oscillator", "Acid Filter",  "Bitcrusher",  "Distortion",
                                 "Delay",   "Reverb",     "Amp Envelope", "Performance", "Spatializer",
                                 "Phaser",  "Flanger",    "Compressor",   "Gator"};
    for (int32 i = 0; i < 14; ++i) {
        UnitInfo info{};
        ASSERT_EQ(controller->getUnitInfo(i, info), kResultOk);
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(info.id, i);
        EXPECT_EQ(narrow(info.name), names[i]);
        EXPECT_EQ(info.parentUnitId, i == 0 ? kNoParentUnitId : kRootUnitId);
        // The root unit holds the factory programs.
        EXPECT_EQ(info.programListId, i == 0 ? Controller::kFactoryProgramListId : kNoProgramListId);
    }
    for (int32 index : {14, -1}) {
        UnitInfo info{};
        info.id = 4242;
        EXPECT_EQ(controller->getUnitInfo(index, info), kResultFalse) << index;
        EXPECT_EQ(info.id, 4242);
    }
}

TEST_F(ControllerTest, ValueTextsComeFromTheSharedFormatter) {
    struct Case {
        ParamId id;
        double plain;
        const char* text;
    };
    const Case cases[] = {
        {ParamId::Cutoff, 450.0, "450 Hz"},     {ParamId::Cutoff, 1350.0, "1.35 kHz"},
        {ParamId::Octave, 1.0, "+1 oct"},       {ParamId::ReverbDecay, 0.0, "AUTO"},
        {ParamId::Bypass, 1.0, "1 "},           {ParamId::SpatialPosition, -15.0, "15% L"},
        {ParamId::GatorPattern, 3.0, "BROKEN"},
    };
    for (const Case& c : cases) {
        String128 text{};
        ASSERT_EQ(controller->getParamStringByValue(static_cast<ParamID>(c.id), plainToNormalized(c.id, c.plain), text),
                  kResultOk);
        EXPECT_EQ(narrow(text), c.text);
    }
    String128 text{};
    EXPECT_EQ(controller->getParamStringByValue(85, 0.5, text), kResultFalse);
}

TEST_F(ControllerTest, TypedTextsParseThroughTheSharedParser) {
    struct Case {
        ParamId id;
        const char* text;
        double expectedPlain;
    };
    const Case cases[] = {
        {ParamId::Cutoff, "1.2 kHz", 1200.0},      {ParamId::Cutoff, "1.2 KHZ", 30.0}, // 1.2 Hz, clamped to the range
        {ParamId::SpatialPosition, "20 L", -20.0}, {ParamId::SpatialPosition, "-20 R", 20.0},
        {ParamId::Waveform, "SINE", 2.0},          {ParamId::Output, "-6 dB", -6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        String16 text = widen(c.text);
        ParamValue normalized = -1.0;
        ASSERT_EQ(controller->getParamValueByString(static_cast<ParamID>(c.id), text.data(), normalized), kResultOk);
        EXPECT_DOUBLE_EQ(normalized, plainToNormalized(c.id, c.expectedPlain));
    }

    struct Refusal {
        ParamID tag;
        const char* text;
    };
    const Refusal refusals[] = {{85, "450"}, {3, ""}, {3, "nan"}, {0, "sine"}};
    for (const Refusal& r : refusals) {
        String16 text = widen(r.text);
        ParamValue normalized = 0.25;
        EXPECT_EQ(controller->getParamValueByString(r.tag, text.data(), normalized), kResultFalse) << r.text;
        EXPECT_EQ(normalized, 0.25);
    }
    ParamValue normalized = 0.0;
    EXPECT_EQ(controller->getParamValueByString(3, nullptr, normalized), kResultFalse);
}

TEST_F(ControllerTest, TypedTextKeepsTheLowByteOfEachCodeUnit) {
    // U+0134 narrows to '4' (0x34), U+0130 to '0': the text is read as "40 Hz".
    String16 text{TChar(0x0134), TChar(0x0130), TChar(' '), TChar('H'), TChar('z')};
    ParamValue normalized = 0.0;
    ASSERT_EQ(controller->getParamValueByString(static_cast<ParamID>(ParamId::Cutoff), text.data(), normalized),
              kResultOk);
    EXPECT_DOUBLE_EQ(normalized, plainToNormalized(ParamId::Cutoff, 40.0));
}

TEST_F(ControllerTest, PlainConversionsForKnownIdsOnly) {
    EXPECT_DOUBLE_EQ(controller->normalizedParamToPlain(static_cast<ParamID>(ParamId::Transpose), 0.75), 12.0);
    EXPECT_DOUBLE_EQ(controller->plainParamToNormalized(static_cast<ParamID>(ParamId::Transpose), 12.0), 0.75);
    EXPECT_DOUBLE_EQ(controller->normalizedParamToPlain(static_cast<ParamID>(ParamId::Cutoff), 1.0), 14000.0);
    EXPECT_DOUBLE_EQ(controller->plainParamToNormalized(static_cast<ParamID>(ParamId::Cutoff), 99999.0), 1.0);
    // Unknown IDs pass the value through.
    EXPECT_EQ(controller->normalizedParamToPlain(85, 0.3), 0.3);
    EXPECT_EQ(controller->plainParamToNormalized(1000, 42.0), 42.0);
}

TEST_F(ControllerTest, MidiControllersMapOnBusZeroChannelZeroOnly) {
    struct Case {
        CtrlNumber controllerNumber;
        ParamId param;
    };
    const Case mapped[] = {
        {1, ParamId::ModWheel},           {64, ParamId::SustainPedal},
        {71, ParamId::Resonance},         {74, ParamId::Cutoff},
        {120, ParamId::AllNotesOff},      {123, ParamId::AllNotesOff},
        {kPitchBend, ParamId::PitchBend},
    };
    for (const Case& c : mapped) {
        ParamID id = 9999;
        EXPECT_EQ(controller->getMidiControllerAssignment(0, 0, c.controllerNumber, id), kResultTrue)
            << c.controllerNumber;
        EXPECT_EQ(id, static_cast<ParamID>(c.param)) << c.controllerNumber;

        ParamID untouched = 9999;
        EXPECT_EQ(controller->getMidiControllerAssignment(0, 1, c.controllerNumber, untouched), kResultFalse);
        EXPECT_EQ(controller->getMidiControllerAssignment(1, 0, c.controllerNumber, untouched), kResultFalse);
        EXPECT_EQ(untouched, 9999u);
    }
    for (CtrlNumber other :
         {CtrlNumber{0}, CtrlNumber{7}, CtrlNumber{11}, CtrlNumber{121}, CtrlNumber{128}, CtrlNumber{kAfterTouch}}) {
        ParamID id = 9999;
        EXPECT_EQ(controller->getMidiControllerAssignment(0, 0, other, id), kResultFalse) << other;
    }
}

TEST_F(ControllerTest, MidiMappingIsOfferedAsAnInterface) {
    IMidiMapping* mapping = nullptr;
    ASSERT_EQ(controller->queryInterface(IMidiMapping::iid, reinterpret_cast<void**>(&mapping)), kResultOk);
    ASSERT_NE(mapping, nullptr);
    ParamID id = 0;
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, 74, id), kResultTrue);
    EXPECT_EQ(id, static_cast<ParamID>(ParamId::Cutoff));
    mapping->release();
}

// A view that only records which controller created it.
class FakeView : public CPluginView {
public:
    explicit FakeView(Controller* c) : owner(c) {}
    Controller* owner;
};

Controller* gLastFactoryController = nullptr;
IPlugView* fakeEditorFactory(Controller* c) {
    gLastFactoryController = c;
    return new FakeView(c);
}

TEST_F(ControllerTest, CreateViewAnswersOnlyTheEditorName) {
    Controller::setEditorFactory(nullptr);
    EXPECT_EQ(controller->createView("editor"), nullptr);

    Controller::setEditorFactory(&fakeEditorFactory);
    for (const char* name : {"editorX", "edito", "Editor", "", "editor "}) {
        gLastFactoryController = nullptr;
        EXPECT_EQ(controller->createView(name), nullptr) << '"' << name << '"';
        EXPECT_EQ(gLastFactoryController, nullptr);
    }
    EXPECT_EQ(controller->createView(nullptr), nullptr);

    IPlugView* view = controller->createView(ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(gLastFactoryController, controller.get());
    EXPECT_EQ(static_cast<FakeView*>(view)->owner, controller.get());
    view->release();
    Controller::setEditorFactory(nullptr);
}

} // namespace
} // namespace zorvane::test
