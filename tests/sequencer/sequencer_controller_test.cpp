/*
 * Pairs a real controller with a real processor, as a host would, and checks what passes between
 * them. Pattern edits go from the controller to the processor over their connection points and
 * mark the project dirty. Saved state goes the other way through a stream, with the sequencer's
 * trailer behind the parameter values. The playing step reaches the controller as an output
 * parameter. The fixture initializes both sides before connecting them and undoes this in
 * TearDown.
 */
#include "engine/processor.h"
#include "engine/sequencer_trailer.h"
#include "host/component_handler.h"
#include "host/host_context.h"
#include "plugin/controller.h"
#include "sequencer/pattern_text.h"
#include "sequencer/sequencer_params.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvane {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using host::RecordingComponentHandler;

// Uses EXPECT because a fatal gtest assertion cannot stand in a function that returns a value. A
// bad text therefore fails the test, but the test runs on with the pattern returned.
Pattern patternOf(const std::string& text) {
    Pattern p;
    std::string message;
    EXPECT_TRUE(parsePatternText(text, p, message)) << message;
    return p;
}

// Keeps the low byte of each UTF-16 unit, which is enough for the ASCII titles and values compared
// here. The text must end in a zero.
std::string narrow(const String128 text) {
    std::string out;
    for (int i = 0; text[i] != 0; ++i)
        out += static_cast<char>(text[i]);
    return out;
}

// A controller and a processor as a host pairs them: one host context, the two
// connection points connected to each other.
class SequencerController : public ::testing::Test {
protected:
    // The host context goes in as IHostApplication, the interface through which a plug-in can ask
    // its host for message objects. Each side is connected to the other, as a connection made on
    // one side carries messages one way only.
    void SetUp() override {
        ASSERT_EQ(controller->initialize(static_cast<IHostApplication*>(&context)), kResultOk);
        ASSERT_EQ(processor->initialize(static_cast<IHostApplication*>(&context)), kResultOk);
        ASSERT_EQ(controller->setComponentHandler(&handler), kResultTrue);
        ASSERT_EQ(controller->connect(processor), kResultOk);
        ASSERT_EQ(processor->connect(controller), kResultOk);
    }
    void TearDown() override {
        controller->disconnect(processor);
        processor->disconnect(controller);
        // The handler is the last member and so is destroyed before the controller. Taking it back
        // here leaves the controller no pointer to it by then.
        controller->setComponentHandler(nullptr);
        controller->terminate();
        processor->terminate();
    }

    // The processor's state, as the host hands it to the controller.
    IPtr<MemoryStream> processorState(std::size_t keepBytes = SIZE_MAX) {
        // The state is copied so that it can be cut short: keepBytes of 12 + 8 * kParamCount drops
        // the sequencer's trailer, while the default keeps everything.
        IPtr<MemoryStream> full = owned(new MemoryStream);
        EXPECT_EQ(processor->getState(full), kResultOk);
        IPtr<MemoryStream> s = owned(new MemoryStream);
        const auto size = std::min<std::size_t>(keepBytes, static_cast<std::size_t>(full->getSize()));
        s->write(full->getData(), static_cast<int32>(size), nullptr);
        // Writing leaves the position at the end, where a reader would find nothing.
        s->seek(0, IBStream::kIBSeekSet, nullptr);
        return s;
    }

    double value(SequencerParamId id) { return controller->getParamNormalized(static_cast<ParamID>(id)); }

    // Host objects belong to the host: held by value, outliving the plug-in's objects.
    host::HostContext context;
    // owned takes over the reference that new creates without adding another, so the object goes
    // when the last IPtr does.
    IPtr<Controller> controller = owned(new Controller);
    IPtr<Processor> processor = owned(new Processor);
    RecordingComponentHandler handler;
};

TEST_F(SequencerController, ListsTheFourParametersForTheHost) {
    // A step count is one less than the number of values: 7 for eight patterns, 16 for sixteen
    // steps plus "none", and 0 for the continuous swing.
    const struct {
        SequencerParamId id;
        const char* title;
        int32 stepCount;
        int32 flags;
    } cases[] = {
        {SequencerParamId::Sequencer, "Sequencer", 1, ParameterInfo::kCanAutomate | ParameterInfo::kIsList},
        {SequencerParamId::Pattern, "Pattern", 7, ParameterInfo::kCanAutomate | ParameterInfo::kIsList},
        {SequencerParamId::Swing, "Swing", 0, ParameterInfo::kCanAutomate},
        {SequencerParamId::PlayingStep, "Sequencer step", 16, ParameterInfo::kIsReadOnly | ParameterInfo::kIsHidden},
    };
    for (const auto& c : cases) {
        ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfoByTag(static_cast<ParamID>(c.id), info), kResultTrue) << c.title;
        EXPECT_EQ(narrow(info.title), c.title);
        EXPECT_EQ(info.stepCount, c.stepCount) << c.title;
        // Compared as a whole, so a flag too many fails as well as one missing.
        EXPECT_EQ(info.flags, c.flags) << c.title;
        EXPECT_EQ(info.defaultNormalizedValue, 0.0) << c.title;
    }
}

TEST_F(SequencerController, ShowsAndReadsTheValueTexts) {
    const struct {
        SequencerParamId id;
        double normalized;
        const char* text;
    } cases[] = {{SequencerParamId::Sequencer, 1.0, "ON"},
                 {SequencerParamId::Pattern, 2.0 / 7.0, "3"},
                 {SequencerParamId::Swing, 0.4, "60 %"},
                 {SequencerParamId::PlayingStep, 4.0 / 16.0, "4"}};
    for (const auto& c : cases) {
        String128 text{};
        ASSERT_EQ(controller->getParamStringByValue(static_cast<ParamID>(c.id), c.normalized, text), kResultOk);
        EXPECT_EQ(narrow(text), c.text);
        // The playing step is only shown; typed text is not accepted for it.
        if (c.id == SequencerParamId::PlayingStep) continue;
        // Lies outside 0 to 1, so a call that reports success without writing a value is caught.
        ParamValue back = -1.0;
        ASSERT_EQ(controller->getParamValueByString(static_cast<ParamID>(c.id), text, back), kResultOk) << c.text;
        EXPECT_NEAR(back, c.normalized, 1e-12) << c.text;
    }
    // Plain pattern numbers count from 1, so the top value is 8, not index 7.
    EXPECT_EQ(controller->normalizedParamToPlain(static_cast<ParamID>(SequencerParamId::Pattern), 1.0), 8.0);
    EXPECT_EQ(controller->plainParamToNormalized(static_cast<ParamID>(SequencerParamId::Swing), 75.0), 1.0);
}

TEST_F(SequencerController, AnEditedPatternReachesTheProcessorAndMarksTheProjectDirty) {
    const Pattern edited = patternOf("C2! C2 C3~ C2 - D#2 C2! G1~");
    controller->setSequencerPattern(3, edited);
    EXPECT_EQ(controller->sequencerPatterns()[3], edited);
    // No block has been processed: the message arrives within the call, as the two are connected
    // directly.
    EXPECT_EQ(processor->stepSequencer().snapshot().patterns[3], edited);
    const auto dirty = handler.callsOf(RecordingComponentHandler::Kind::SetDirty);
    ASSERT_EQ(dirty.size(), 1u);
    EXPECT_EQ(dirty[0].flags, 1);

    // Nothing happens for an index outside the bank or a pattern out of range.
    Pattern broken = edited;
    broken.length = 0;
    controller->setSequencerPattern(8, edited);
    controller->setSequencerPattern(-1, edited);
    controller->setSequencerPattern(2, broken);
    EXPECT_EQ(controller->sequencerPatterns()[2], Pattern{});
    // Compares whole banks, so a refused edit that still reached just one side would show in any
    // slot.
    EXPECT_EQ(processor->stepSequencer().snapshot().patterns, controller->sequencerPatterns());
    EXPECT_EQ(handler.callsOf(RecordingComponentHandler::Kind::SetDirty).size(), 1u);
}

TEST_F(SequencerController, TheComponentStateBringsThePatternsAndParameters) {
    const Pattern edited = patternOf("Eb3 _ _~ G2");
    controller->setSequencerPattern(6, edited);
    SequencerSnapshot wanted = processor->stepSequencer().snapshot();
    // Sequencer on, pattern index 6 and swing 0.2, which is 50 + 0.2 * 25 = 55 %. They go into a
    // trailer written here, so no block has to be processed to set them.
    wanted.settings = {1.0, 6.0 / 7.0, 0.2};
    IPtr<MemoryStream> state = processorState(12 + 8 * kParamCount);
    state->seek(0, IBStream::kIBSeekEnd, nullptr);
    ASSERT_TRUE(writeSequencerTrailer(state, wanted));
    state->seek(0, IBStream::kIBSeekSet, nullptr);

    // Has no host context and no connection, so the stream is its only source for the patterns and
    // values checked below.
    IPtr<Controller> other = owned(new Controller);
    ASSERT_EQ(other->initialize(nullptr), kResultOk);
    ASSERT_EQ(other->setComponentState(state), kResultOk);
    EXPECT_EQ(other->sequencerPatterns()[6], edited);
    EXPECT_EQ(other->getParamNormalized(static_cast<ParamID>(SequencerParamId::Sequencer)), 1.0);
    EXPECT_EQ(other->getParamNormalized(static_cast<ParamID>(SequencerParamId::Pattern)), 6.0 / 7.0);
    EXPECT_EQ(other->getParamNormalized(static_cast<ParamID>(SequencerParamId::Swing)), 0.2);

    // Without a trailer: off, with empty patterns. With a damaged one: as it was.
    ASSERT_EQ(other->setComponentState(processorState(12 + 8 * kParamCount)), kResultOk);
    EXPECT_EQ(other->sequencerPatterns(), PatternBank{});
    EXPECT_EQ(other->getParamNormalized(static_cast<ParamID>(SequencerParamId::Sequencer)), 0.0);
    // The processor's own slot 1 is empty, so this pattern survives only if the damaged trailer is
    // ignored as a whole.
    other->setSequencerPattern(1, edited);
    IPtr<MemoryStream> damaged = processorState();
    // Flips one bit 40 bytes into the trailer. The parameter values before it stay intact, and the
    // load still reports success.
    reinterpret_cast<std::uint8_t*>(damaged->getData())[12 + 8 * kParamCount + 40] ^= 1;
    ASSERT_EQ(other->setComponentState(damaged), kResultOk);
    EXPECT_EQ(other->sequencerPatterns()[1], edited);
    other->terminate();
}

TEST_F(SequencerController, ThePlayingStepFollowsTheOutputParameter) {
    EXPECT_EQ(controller->sequencerPlayingStep(), -1);
    // The value is the step's number from 1 to 16 divided by 16, and 0 means none: 7/16 gives
    // index 6.
    const struct {
        double value;
        int step;
    } cases[] = {{1.0 / 16, 0}, {16.0 / 16, 15}, {0.0, -1}, {static_cast<float>(7.0 / 16), 6}};
    for (const auto& c : cases) {
        controller->setParamNormalized(static_cast<ParamID>(SequencerParamId::PlayingStep), c.value);
        EXPECT_EQ(controller->sequencerPlayingStep(), c.step) << c.value;
    }
}

TEST_F(SequencerController, TheGeneratorsSettingsStayWithTheController) {
    // Must stay a reference: in a copy, the changes would be lost before the fresh calls below
    // read them back.
    GeneratorSettings& settings = controller->generatorSettings();
    settings.scale = Scale::Blues;
    settings.seed = 99;
    EXPECT_EQ(controller->generatorSettings().scale, Scale::Blues);
    EXPECT_EQ(controller->generatorSettings().seed, 99u);
}

} // namespace
} // namespace zorvane
