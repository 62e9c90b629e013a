#include "processor_fixture.h"

#include "params/param_specs.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorvane {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using test::ProcessorRig;

TEST(ProcessorSetup, BusesAndArrangements) {
    IPtr<Processor> p(new Processor, false);
    ASSERT_EQ(p->initialize(nullptr), kResultOk);
    EXPECT_EQ(p->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(p->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(p->getBusCount(kAudio, kInput), 0);
    BusInfo info{};
    ASSERT_EQ(p->getBusInfo(kEvent, kInput, 0, info), kResultOk);
    EXPECT_EQ(info.channelCount, 1);
    EXPECT_EQ(info.busType, kMain);
    EXPECT_TRUE(info.flags & BusInfo::kDefaultActive);
    ASSERT_EQ(p->getBusInfo(kAudio, kOutput, 0, info), kResultOk);
    EXPECT_EQ(info.channelCount, 2);

    SpeakerArrangement stereo = SpeakerArr::kStereo, mono = SpeakerArr::kMono;
    EXPECT_EQ(p->setBusArrangements(nullptr, 0, &stereo, 1), kResultTrue);
    EXPECT_EQ(p->setBusArrangements(nullptr, 0, &mono, 1), kResultFalse);
    EXPECT_EQ(p->setBusArrangements(&stereo, 1, &stereo, 1), kResultFalse);
    EXPECT_EQ(p->setBusArrangements(nullptr, 0, nullptr, 1), kResultFalse);
    SpeakerArrangement two[2] = {stereo, stereo};
    EXPECT_EQ(p->setBusArrangements(nullptr, 0, two, 2), kResultFalse);
    SpeakerArrangement arr = 0;
    EXPECT_EQ(p->getBusArrangement(kOutput, 0, arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::kStereo);

    EXPECT_EQ(p->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(p->canProcessSampleSize(kSample64), kResultTrue);
    EXPECT_EQ(p->canProcessSampleSize(2), kResultFalse);
    EXPECT_EQ(p->getLatencySamples(), 0u);
    EXPECT_EQ(p->getProcessContextRequirements(), 0x444u);
    TUID controller;
    EXPECT_EQ(p->getControllerClassId(controller), kResultOk);
    p->terminate();
}

TEST(ProcessorSetup, SampleRateLimits) {
    IPtr<Processor> p(new Processor, false);
    p->initialize(nullptr);
    const struct {
        double rate;
        int32 size;
        tresult result;
    } cases[] = {
        {7999.0, kSample32, kInvalidArgument},
        {384001.0, kSample32, kInvalidArgument},
        {std::numeric_limits<double>::quiet_NaN(), kSample32, kInvalidArgument},
        {std::numeric_limits<double>::infinity(), kSample32, kInvalidArgument},
        {44100.0, 7, kResultFalse},
        {8000.0, kSample32, kResultOk},
        {384000.0, kSample64, kResultOk},
    };
    for (const auto& c : cases) {
        ProcessSetup setup{kRealtime, c.size, 512, c.rate};
        EXPECT_EQ(p->setupProcessing(setup), c.result) << c.rate;
    }
    EXPECT_EQ(p->synthEngine().sampleRate(), 384000.0); // refused rates changed nothing
    ProcessSetup setup{kRealtime, kSample32, 512, 48000.0};
    p->setupProcessing(setup);
    EXPECT_EQ(p->getTailSamples(), 28800000u);
}

// A host that processes without an accepted setup hears silence, and the
// instance plays once it is set up.
TEST(ProcessorSetup, ProcessingBeforeAnAcceptedSetupIsSilent) {
    for (bool refusedSetup : {false, true}) {
        SCOPED_TRACE(refusedSetup ? "after a refused setup" : "without a setup");
        ProcessorRig rig(48000.0, kSample32, 8192, false);
        if (refusedSetup) {
            ProcessSetup bad{kRealtime, kSample32, 512, 1000.0};
            EXPECT_EQ(rig.processor->setupProcessing(bad), kInvalidArgument);
        }
        rig.processor->setActive(true);
        rig.processor->setProcessing(true);
        std::fill(rig.left32.begin(), rig.left32.end(), 1.0f);
        std::fill(rig.right32.begin(), rig.right32.end(), 1.0f);
        rig.events.addNoteOn(0, 45, 1.0f);
        EXPECT_EQ(rig.process(4800), kResultOk);
        for (int i = 0; i < 4800; ++i)
            ASSERT_TRUE(rig.left32[i] == 0.0f && rig.right32[i] == 0.0f) << "sample " << i;

        rig.processor->setProcessing(false);
        rig.processor->setActive(false);
        ProcessSetup setup{kRealtime, kSample32, 8192, 48000.0};
        ASSERT_EQ(rig.processor->setupProcessing(setup), kResultOk);
        rig.processor->setActive(true);
        rig.processor->setProcessing(true);
        rig.events.addNoteOn(0, 45, 1.0f);
        rig.process(4800);
        float peak = 0.0f;
        for (int i = 0; i < 4800; ++i)
            peak = std::max(peak, std::fabs(rig.left32[i]));
        EXPECT_GT(peak, 0.01f);
    }
}

TEST(ProcessorLoop, ParameterPointBeforeNoteAtTheSameOffset) {
    ProcessorRig rig;
    // All-notes-off at 10 then the note at 10: the note survives. The reverse
    // order would leave nothing sounding.
    rig.param(index(ParamId::AllNotesOff), 10, 0.0);
    rig.noteOn(10, 60, 0.8f);
    rig.process(64);
    EXPECT_TRUE(rig.engine().gate());
    EXPECT_EQ(rig.engine().currentNote(), 60);
}

TEST(ProcessorLoop, EventsApplyBeforeTheSampleAtTheirOffset) {
    ProcessorRig rig;
    rig.noteOn(5, 60, 0.8f);
    rig.process(5);
    EXPECT_FALSE(rig.engine().gate()); // offset 5 is not inside a 5-sample block
    rig.noteOn(0, 60, 0.8f);
    rig.noteOff(3, 60);
    rig.process(3);
    EXPECT_TRUE(rig.engine().gate()); // the off at 3 waits for a block that renders sample 3
}

TEST(ProcessorLoop, ZeroSamplesDeliversEverythingAndRendersNothing) {
    ProcessorRig rig;
    rig.left32[0] = 0.25f;
    rig.param(index(ParamId::Cutoff), 4000, 0.9);
    rig.noteOn(3000, 64, 0.8f);
    EXPECT_EQ(rig.process(0), kResultOk);
    EXPECT_TRUE(rig.engine().gate());
    EXPECT_EQ(rig.engine().targetValues()[ParamId::Cutoff], 0.9);
    EXPECT_EQ(rig.engine().controlCounter(), 0u);
    EXPECT_EQ(rig.left32[0], 0.25f);
    rig.noteOn(0, 65, 0.8f);
    EXPECT_EQ(rig.process(-5), kResultOk); // a negative count renders nothing either
    EXPECT_EQ(rig.engine().currentNote(), 65);
    EXPECT_EQ(rig.left32[0], 0.25f);
}

TEST(ProcessorLoop, HostValuesAreSanitisedAndForeignEventsIgnored) {
    ProcessorRig rig;
    rig.param(index(ParamId::Resonance), 0, std::numeric_limits<double>::quiet_NaN());
    rig.param(index(ParamId::Cutoff), 0, 1.7);
    rig.param(85, 0, 0.5);
    rig.param(0xFFFFFFFFu, 0, 0.5);
    rig.noteOn(0, 128, 0.8f);
    rig.noteOn(0, -1, 0.8f);
    rig.process(16);
    EXPECT_EQ(rig.engine().targetValues()[ParamId::Resonance], 0.0);
    EXPECT_EQ(rig.engine().targetValues()[ParamId::Cutoff], 1.0);
    EXPECT_FALSE(rig.engine().gate());
    rig.noteOn(0, 60, 0.8f, -1, 9); // any channel plays
    rig.process(16);
    EXPECT_TRUE(rig.engine().gate());
}

TEST(ProcessorLoop, NarrowOutputStillRunsTheEngine) {
    ProcessorRig rig;
    rig.bus.numChannels = 1;
    rig.left32[0] = 0.5f;
    rig.noteOn(0, 60, 1.0f);
    rig.process(256);
    EXPECT_EQ(rig.engine().controlCounter(), 256u);
    EXPECT_EQ(rig.left32[0], 0.5f);
    EXPECT_EQ(rig.bus.silenceFlags, ~0ull);
}

// The flags mark a channel silent exactly when every sample written to it in
// the block is zero: a note's tail in 32-bit and in 64-bit samples, through
// sound, its last faint blocks and into silence; a block with no note yet is
// silent from the start.
TEST(ProcessorLoop, SilenceFlagsMarkExactlyTheSilentBlocks) {
    for (const int32 size : {kSample32, kSample64}) {
        ProcessorRig rig(48000.0, size);
        rig.process(512);
        EXPECT_EQ(rig.bus.silenceFlags, 3u) << "before any note";
        rig.noteOn(0, 45, 1.0f);
        rig.noteOff(2000, 45);
        int silent = 0, sounding = 0;
        for (int block = 0; block < 48000 * 40 / 4096; ++block) {
            rig.process(4096);
            for (int ch = 0; ch < 2; ++ch) {
                bool allZero = true;
                for (int i = 0; i < 4096; ++i) {
                    const double v = size == kSample32 ? (ch == 0 ? rig.left32 : rig.right32)[i]
                                                       : (ch == 0 ? rig.left64 : rig.right64)[i];
                    allZero = allZero && v == 0.0;
                }
                ASSERT_EQ((rig.bus.silenceFlags >> ch) & 1u, allZero ? 1u : 0u)
                    << "block " << block << " channel " << ch;
                (allZero ? silent : sounding) += 1;
            }
        }
        EXPECT_GT(sounding, 20) << size;
        EXPECT_GT(silent, 20) << size; // the tail did die away within the 40 s
    }
}

TEST(ProcessorLoop, SixtyFourBitOutputMatchesThirtyTwoBit) {
    ProcessorRig a(48000.0, kSample32), b(48000.0, kSample64);
    for (ProcessorRig* r : {&a, &b}) {
        r->noteOn(0, 45, 1.0f);
        r->process(2048);
    }
    double peak = 0.0;
    for (int i = 0; i < 2048; ++i) {
        EXPECT_EQ(a.left32[i], static_cast<float>(b.left64[i]));
        peak = std::fmax(peak, std::fabs(b.left64[i]));
    }
    EXPECT_GT(peak, 0.01);
    EXPECT_EQ(a.bus.silenceFlags, 0u);
}

TEST(ProcessorTransport, TempoAndPositionValidation) {
    ProcessorRig rig;
    rig.transport(true, 140.0, 8.0);
    rig.process(16);
    EXPECT_EQ(rig.engine().tempo(), 140.0);
    EXPECT_TRUE(rig.engine().effects().gator.positionValid);
    EXPECT_EQ(rig.engine().effects().gator.songPosition, 8.0);
    for (double bad :
         {0.0, -120.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        rig.transport(true, bad, 4.0);
        rig.process(16);
        EXPECT_EQ(rig.engine().tempo(), 140.0) << bad;
    }
    for (double bad : {1e9, -1e9, std::numeric_limits<double>::quiet_NaN()}) {
        rig.transport(true, 120.0, bad);
        rig.process(16);
        EXPECT_FALSE(rig.engine().effects().gator.positionValid) << bad;
    }
    rig.transport(false, 120.0, 4.0); // a stopped host gives no position
    rig.process(16);
    EXPECT_FALSE(rig.engine().effects().gator.positionValid);
}

TEST(ProcessorTransport, StopClearsNotesOnce) {
    ProcessorRig rig;
    rig.transport(true);
    rig.noteOn(0, 60, 0.8f);
    rig.process(64);
    EXPECT_TRUE(rig.engine().gate());
    rig.transport(false);
    rig.process(64);
    EXPECT_FALSE(rig.engine().gate());
    rig.noteOn(0, 62, 0.8f);
    rig.process(64);
    rig.process(64);
    EXPECT_TRUE(rig.engine().gate()); // later stopped blocks leave notes alone

    // A block without a context does not forget that the host was playing.
    rig.transport(true);
    rig.process(64);
    rig.withContext = false;
    rig.process(64);
    EXPECT_TRUE(rig.engine().gate());
    rig.transport(false);
    rig.process(64);
    EXPECT_FALSE(rig.engine().gate());
}

TEST(ProcessorLifecycle, SetProcessingOffEndsNotesAndResets) {
    ProcessorRig rig;
    rig.noteOn(0, 60, 0.8f);
    rig.process(64);
    rig.processor->setProcessing(false);
    EXPECT_FALSE(rig.engine().gate());
    EXPECT_EQ(rig.engine().controlCounter(), 0u);
    EXPECT_EQ(rig.engine().voice().ampEnv.stage, AmpStage::Idle);
}

} // namespace
} // namespace zorvane
