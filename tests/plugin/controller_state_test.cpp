#include "controller_fixture.h"

#include "presets/preset_file.h"
#include "support/read_pieces.h"

#include <limits>
#include <string>

namespace zorvane::test {
namespace {

using namespace Steinberg;
using host::BoundedStream;
using host::makeMemoryStream;
using host::streamBytes;

PresetData acidPreset() {
    PresetData p;
    p.name = "My Acid Preset";
    p.values[ParamId::Cutoff] = 0.125;
    p.values[ParamId::Resonance] = 0.9;
    p.values[ParamId::GatorPattern] = 1.0;
    return p;
}

PresetData userPresetNamed(const std::string& name) {
    PresetData p = acidPreset();
    p.name = name;
    return p;
}

Bytes presetImage(const PresetData& p) {
    PresetBytes image;
    std::string message;
    EXPECT_TRUE(writePresetBytes(p, image, message)) << message;
    return Bytes(image.begin(), image.end());
}

class ControllerStateTest : public ControllerTest {
protected:
    Bytes getState() {
        auto stream = owned(new MemoryStream);
        EXPECT_EQ(controller->getState(stream), kResultOk);
        return streamBytes(*stream);
    }
    tresult setState(const Bytes& bytes) { return controller->setState(makeMemoryStream(bytes)); }

    void expectNoReference() {
        EXPECT_EQ(controller->referencePreset().name, "");
        EXPECT_EQ(controller->referencePreset().values, normalizedDefaults());
    }
};

TEST_F(ControllerStateTest, WithoutReferenceTheStateIsTheTwelveByteHeader) {
    const Bytes expected{'C', 'V', 'R', 'Z', 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(getState(), expected);

    controller->rememberSavedPreset(acidPreset());
    ASSERT_EQ(setState(expected), kResultOk);
    expectNoReference();
}

TEST_F(ControllerStateTest, ReferencePresetSurvivesSaveAndLoad) {
    controller->rememberSavedPreset(acidPreset());
    const Bytes state = getState();
    const Bytes payload = presetImage(acidPreset());
    ASSERT_EQ(payload.size(), 998u);
    EXPECT_EQ(state, controllerStateBytes(payload));

    // A second instance, as after reopening the project.
    auto other = owned(new Controller);
    ASSERT_EQ(other->initialize(nullptr), kResultOk);
    ASSERT_EQ(other->setState(makeMemoryStream(state)), kResultOk);
    EXPECT_EQ(other->referencePreset().name, "My Acid Preset");
    for (std::size_t i = 0; i < kParamCount; ++i) {
        if (!isPerformanceControl(paramAt(i))) {
            EXPECT_EQ(other->referencePreset().values[i], acidPreset().values[i]) << i;
        }
    }
    // The controller state names the comparison sound; it never sets parameters.
    EXPECT_EQ(other->getParamNormalized(static_cast<Vst::ParamID>(ParamId::Cutoff)),
              normalizedDefaults()[ParamId::Cutoff]);
    other->terminate();
}

TEST_F(ControllerStateTest, EmptyInputResetsTheReference) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty stream", {}},
        {"zero-length payload", controllerStateBytes({})},
        {"zero length, trailing bytes ignored", controllerStateBytes(Bytes(10, 1), 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controller->rememberSavedPreset(acidPreset());
        EXPECT_EQ(setState(c.bytes), kResultOk);
        expectNoReference();
    }
}

TEST_F(ControllerStateTest, MalformedStatesAreRefusedAndKeepTheReference) {
    const Bytes good = controllerStateBytes(presetImage(acidPreset()));
    Bytes wrongMagic = good;
    wrongMagic[0] = 'S'; // a processor state handed to the wrong component
    Bytes damaged = good;
    damaged[12 + 40] ^= 0x01; // inside the preset image: its checksum no longer matches
    Bytes truncated(good.begin(), good.begin() + 500);

    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"five bytes", Bytes{'C', 'V', 'R', 'Z', 1}},
        {"eleven bytes", Bytes(good.begin(), good.begin() + 11)},
        {"wrong magic", wrongMagic},
        {"version 2", controllerStateBytes(presetImage(acidPreset()), 2)},
        {"version 0", controllerStateBytes(presetImage(acidPreset()), 0)},
        {"damaged preset image", damaged},
        {"payload shorter than its length", truncated},
        {"payload is not a preset", controllerStateBytes(Bytes(100, 0xAB))},
        {"length 65537", controllerStateBytes(Bytes(65537, 0), 1)},
    };
    PresetData previous;
    previous.name = "Kept";
    previous.values[ParamId::Decay] = 0.75;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controller->rememberSavedPreset(previous);
        EXPECT_EQ(setState(c.bytes), kResultFalse);
        EXPECT_EQ(controller->referencePreset().name, "Kept");
        EXPECT_EQ(controller->referencePreset().values, previous.values);
    }
}

TEST_F(ControllerStateTest, PayloadLengthLimitIsCheckedBeforeReading) {
    // 65536 is an acceptable length: the bytes are read (and then refused as a
    // preset, since no preset image is that long). 65537 is refused at the header.
    struct Case {
        std::uint32_t length;
        std::int64_t expectedPosition;
    };
    for (const Case& c : {Case{65536, 12 + 65536}, Case{65537, 12}}) {
        auto stream = makeMemoryStream(controllerStateBytes(Bytes(c.length, 0x5A)));
        EXPECT_EQ(controller->setState(stream), kResultFalse);
        int64 position = -1;
        stream->tell(&position);
        EXPECT_EQ(position, c.expectedPosition) << c.length;
    }
}

TEST_F(ControllerStateTest, StateArrivingInSmallPiecesIsReadWhole) {
    BoundedStream stream(controllerStateBytes(presetImage(acidPreset())), 0, 5);
    ASSERT_EQ(controller->setState(&stream), kResultOk);
    EXPECT_EQ(controller->referencePreset().name, "My Acid Preset");
}

// Both states, handed over in pieces of any size, read as in one read; cut short,
// they are refused as they are when whole.
TEST_F(ControllerStateTest, StatesHandedOverInPiecesReadAsInOneRead) {
    const Bytes own = controllerStateBytes(presetImage(acidPreset()));
    Bytes ownCut = own;
    ownCut.resize(own.size() - 1);
    std::vector<double> sound(85, 0.25);
    sound[index(ParamId::Cutoff)] = 0.75;
    const Bytes component = processorStateBytes(sound);
    Bytes componentCut = component;
    componentCut.resize(12 + 8 * 70 + 1);

    for (const ReadPieces& pieces : hostReadPieces()) {
        SCOPED_TRACE(pieces.name);
        controller->resetReferencePreset();
        set(ParamId::Cutoff, 0.5);

        BoundedStream componentCutStream(componentCut, 0, pieces.chunks());
        EXPECT_EQ(controller->setComponentState(&componentCutStream), kResultFalse);
        EXPECT_EQ(value(ParamId::Cutoff), 0.5);
        BoundedStream componentStream(component, 0, pieces.chunks());
        ASSERT_EQ(controller->setComponentState(&componentStream), kResultOk);
        EXPECT_EQ(value(ParamId::Cutoff), 0.75);
        EXPECT_EQ(value(ParamId::GatorPattern), 0.25);

        BoundedStream ownStream(own, 0, pieces.chunks());
        ASSERT_EQ(controller->setState(&ownStream), kResultOk);
        EXPECT_EQ(controller->referencePreset().name, "My Acid Preset");
        EXPECT_EQ(controller->referencePreset().values, acidPreset().values);
        controller->rememberSavedPreset(userPresetNamed("Kept"));
        BoundedStream ownCutStream(ownCut, 0, pieces.chunks());
        EXPECT_EQ(controller->setState(&ownCutStream), kResultFalse);
        EXPECT_EQ(controller->referencePreset().name, "Kept");
    }
}

TEST_F(ControllerStateTest, MissingStreamsAreInvalidArguments) {
    EXPECT_EQ(controller->getState(nullptr), kInvalidArgument);
    EXPECT_EQ(controller->setState(nullptr), kInvalidArgument);
}

TEST_F(ControllerStateTest, GetStateReportsShortWrites) {
    controller->rememberSavedPreset(acidPreset());
    const std::size_t full = 12 + 998;
    for (std::size_t limit : {std::size_t{0}, std::size_t{4}, std::size_t{11}, std::size_t{12}, full - 1}) {
        BoundedStream stream({}, limit);
        EXPECT_EQ(controller->getState(&stream), kResultFalse) << limit;
    }
    BoundedStream stream({}, full);
    EXPECT_EQ(controller->getState(&stream), kResultOk);
    EXPECT_EQ(stream.written().size(), full);
}

TEST_F(ControllerStateTest, GetStateRefusesAReferenceThatCannotBeWritten) {
    PresetData bad = acidPreset();
    bad.name = "Tab\there";
    controller->rememberSavedPreset(bad);
    BoundedStream stream({}, 100000);
    EXPECT_EQ(controller->getState(&stream), kResultFalse);
    EXPECT_TRUE(stream.written().empty());
}

TEST_F(ControllerStateTest, ComponentStateSetsEveryParameterAndClearsTheReference) {
    std::vector<double> values(normalizedDefaults().begin(), normalizedDefaults().end());
    values[index(ParamId::Cutoff)] = 0.2;
    values[index(ParamId::Bypass)] = 1.0;
    values[index(ParamId::GatorPattern)] = 1.5; // clamped by the reader
    values[index(ParamId::PitchBend)] = 0.9;    // performance controls come back at their defaults
    values[index(ParamId::SustainPedal)] = 1.0;

    controller->rememberSavedPreset(acidPreset());
    handler.clear();
    ASSERT_EQ(controller->setComponentState(makeMemoryStream(processorStateBytes(values))), kResultOk);
    EXPECT_EQ(value(ParamId::Cutoff), 0.2);
    EXPECT_EQ(value(ParamId::Bypass), 1.0);
    EXPECT_EQ(value(ParamId::GatorPattern), 1.0);
    EXPECT_EQ(value(ParamId::PitchBend), normalizedDefaults()[ParamId::PitchBend]);
    EXPECT_EQ(value(ParamId::SustainPedal), normalizedDefaults()[ParamId::SustainPedal]);
    expectNoReference();
    // The host only restores parameters here; nothing goes back to it as an edit.
    EXPECT_TRUE(handler.calls().empty());
}

TEST_F(ControllerStateTest, ShortComponentStateLeavesTheRestAtDefaults) {
    set(ParamId::GatorPattern, 1.0);
    std::vector<double> values(60, 0.0);
    ASSERT_EQ(controller->setComponentState(makeMemoryStream(processorStateBytes(values))), kResultOk);
    EXPECT_EQ(value(ParamId::Cutoff), 0.0);
    EXPECT_EQ(value(ParamId::GatorPattern), normalizedDefaults()[ParamId::GatorPattern]);
}

TEST_F(ControllerStateTest, RejectedComponentStateChangesNothing) {
    std::vector<double> values(85, 0.5);
    Bytes nanInside = processorStateBytes(values);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(nanInside.data() + 12 + 8 * 40, &nan, sizeof nan);
    Bytes wrongMagic = processorStateBytes(values);
    wrongMagic[0] = 'C';
    Bytes cut = processorStateBytes(values);
    cut.resize(12 + 8 * 50 + 3);

    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"NaN value", nanInside},
        {"wrong magic", wrongMagic},
        {"ends inside the values", cut},
        {"86 values", processorStateBytes(std::vector<double>(86, 0.5))},
        {"empty", {}},
    };
    controller->rememberSavedPreset(acidPreset());
    set(ParamId::Cutoff, 0.33);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(controller->setComponentState(makeMemoryStream(c.bytes)), kResultFalse);
        EXPECT_EQ(value(ParamId::Cutoff), 0.33);
        EXPECT_EQ(value(ParamId::Resonance), normalizedDefaults()[ParamId::Resonance]);
        EXPECT_EQ(controller->referencePreset().name, "My Acid Preset");
    }
    EXPECT_EQ(controller->setComponentState(nullptr), kResultFalse);
}

} // namespace
} // namespace zorvane::test
