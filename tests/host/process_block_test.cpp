#include "host/process_block.h"

#include <gtest/gtest.h>

namespace zorvane::host {
namespace {

using namespace Steinberg;
using Vst::ProcessContext;

TEST(Transport, AdvancesMusicalTimeAtTheTempo) {
    Transport t;
    t.sampleRate = 48000.0;
    t.tempo = 120.0; // two beats per second
    t.advance(24000);
    EXPECT_DOUBLE_EQ(t.projectTimeMusic, 1.0);
    EXPECT_EQ(t.projectTimeSamples, 24000);
    t.tempo = 60.0;
    t.advance(48000);
    EXPECT_DOUBLE_EQ(t.projectTimeMusic, 2.0);
}

TEST(Transport, FlagsFollowWhatIsValid) {
    struct Case {
        bool playing, tempoValid, positionValid;
        uint32 expected;
    };
    const uint32 always = ProcessContext::kTimeSigValid | ProcessContext::kBarPositionValid;
    const Case cases[] = {
        {true, true, true,
         always | ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid},
        {false, true, false, always | ProcessContext::kTempoValid},
        {true, false, true, always | ProcessContext::kPlaying | ProcessContext::kProjectTimeMusicValid},
    };
    for (const Case& c : cases) {
        Transport t;
        t.playing = c.playing;
        t.tempoValid = c.tempoValid;
        t.positionValid = c.positionValid;
        t.tempo = 130.0;
        t.projectTimeMusic = 3.5;
        ProcessContext ctx;
        fillProcessContext(t, ctx);
        EXPECT_EQ(ctx.state, c.expected);
        EXPECT_EQ(ctx.tempo, 130.0);
        EXPECT_EQ(ctx.projectTimeMusic, 3.5);
        EXPECT_EQ(ctx.barPositionMusic, 0.0);
        EXPECT_EQ(ctx.sampleRate, 48000.0);
    }
}

TEST(Transport, BarLinesFollowTheSignatureFromPositionZero) {
    struct Case {
        int32 numerator, denominator;
        double position, bar;
    };
    const Case cases[] = {{4, 4, 7.99, 4.0}, {4, 4, 8.0, 8.0}, {3, 4, 7.0, 6.0}, {7, 8, 10.0, 7.0}, {6, 8, 2.9, 0.0}};
    for (const Case& c : cases) {
        Transport t;
        t.timeSigNumerator = c.numerator;
        t.timeSigDenominator = c.denominator;
        t.projectTimeMusic = c.position;
        ProcessContext ctx;
        fillProcessContext(t, ctx);
        EXPECT_NE(ctx.state & ProcessContext::kBarPositionValid, 0u);
        EXPECT_EQ(ctx.barPositionMusic, c.bar) << c.numerator << "/" << c.denominator << " at " << c.position;
    }
}

TEST(ProcessBlock, DescribesOneOutputBusOfTheChosenSampleSize) {
    for (int32 size : {Vst::kSample32, Vst::kSample64}) {
        ProcessBlock block(64, size, 2);
        Vst::ProcessContext ctx{};
        Vst::ProcessData& d = block.prepare(32, nullptr, nullptr, &ctx);
        EXPECT_EQ(d.numSamples, 32);
        EXPECT_EQ(d.symbolicSampleSize, size);
        EXPECT_EQ(d.numInputs, 0);
        ASSERT_EQ(d.numOutputs, 1);
        ASSERT_EQ(d.outputs->numChannels, 2);
        EXPECT_EQ(d.processContext, &ctx);
        EXPECT_EQ(d.inputEvents, nullptr);
        if (size == Vst::kSample64) {
            ASSERT_NE(d.outputs->channelBuffers64, nullptr);
            d.outputs->channelBuffers64[1][63] = 0.125;
        } else {
            ASSERT_NE(d.outputs->channelBuffers32, nullptr);
            d.outputs->channelBuffers32[1][63] = 0.125f;
        }
        EXPECT_EQ(block.sample(1, 63), 0.125);
        EXPECT_EQ(block.sample(0, 63), 0.0); // channels do not overlap
        block.fill(-2.0);
        EXPECT_EQ(block.sample(1, 63), -2.0);
        // A host never asks for more than it set up.
        EXPECT_EQ(block.prepare(1000, nullptr, nullptr, nullptr).numSamples, 64);
    }
}

} // namespace
} // namespace zorvane::host
