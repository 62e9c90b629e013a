#include "effects/dsp_math.h"
#include "effects/effects_chain.h"
#include "effects/output_stage.h"
#include "engine/engine_fixture.h"
#include "engine/synth_engine.h"
#include "params/param_specs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorvane {
namespace {

constexpr double kCoef = 0.0026; // any smoothing coefficient in (0, 1)

TEST(OutputStage, LimiterBoundsAnyFiniteInput) {
    OutputStage o;
    o.prepare(48000.0);
    o.reset(false, false);
    o.updateCoefficients(0.0);
    Stereo out;
    for (double x : {1e300, -1e300, 5.0, -5.0, 0.3, 1e-30}) {
        ASSERT_TRUE(o.process({x, -x}, false, false, kCoef, out));
        EXPECT_LE(std::fabs(out.left), 0.95);
        EXPECT_LE(std::fabs(out.right), 0.95);
    }
    EXPECT_DOUBLE_EQ(OutputStage{}.outputGain, 1.0);
    o.updateCoefficients(-48.0);
    EXPECT_NEAR(o.outputGain, std::pow(10.0, -2.4), 1e-15);
}

TEST(OutputStage, NonFiniteFrameBecomesSilence) {
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // An infinity passes the DC blocker and the limiter maps it to full scale; the
    // blocker's next step takes infinity from infinity, and that NaN is caught.
    struct Case {
        Stereo in;
        bool firstFinite;
    };
    const Case cases[] = {
        {{kNan, 0.0}, false}, {{0.0, kNan}, false}, {{kNan, kNan}, false},
        {{kInf, 0.0}, true},  {{0.0, -kInf}, true}, {{-kInf, kInf}, true},
    };
    for (const Case& c : cases) {
        OutputStage o;
        o.prepare(48000.0);
        o.reset(false, false);
        o.updateCoefficients(0.0);
        Stereo out{1.0, 1.0};
        const bool finite = o.process(c.in, false, false, kCoef, out);
        EXPECT_EQ(finite, c.firstFinite) << c.in.left << " " << c.in.right;
        if (finite) {
            EXPECT_LE(std::fabs(out.left), 0.95);
            EXPECT_LE(std::fabs(out.right), 0.95);
            EXPECT_FALSE(o.process({0.0, 0.0}, false, false, kCoef, out)) << c.in.left << " " << c.in.right;
        }
        EXPECT_EQ(out.left, 0.0);
        EXPECT_EQ(out.right, 0.0);
    }
}

TEST(OutputStage, BypassFadesPerSample) {
    OutputStage o;
    o.prepare(48000.0);
    o.reset(false, false);
    Stereo out;
    o.process({0.0, 0.0}, true, false, kCoef, out);
    EXPECT_DOUBLE_EQ(o.bypassGain, 0.995);
    for (int i = 1; i < 1378; ++i)
        o.process({0.0, 0.0}, true, false, kCoef, out);
    EXPECT_LT(20.0 * std::log10(o.bypassGain), -59.9); // about -60 dB after 1378 samples
    const double low = o.bypassGain;
    o.process({0.0, 0.0}, false, false, kCoef, out);
    EXPECT_DOUBLE_EQ(o.bypassGain, low + (1.0 - low) * 0.005);
    o.reset(true, false);
    EXPECT_EQ(o.bypassGain, 0.0);
}

TEST(OutputStage, MonoCheckMovesEachChannelTowardsTheMidByTheGlidingAmount) {
    // Level l glides as l + (1 - l) c on, l (1 - c) off; each channel becomes
    // out + (mid - out) l, mid being the mean of the two limited channels.
    OutputStage o;
    o.prepare(48000.0);
    o.reset(false, false);
    o.updateCoefficients(-3.0);
    OutputStage stereo = o; // never sums: the limited frames themselves
    const double c = 1.0 - std::exp(-1.0 / (0.008 * 48000.0));
    double level = 0.0;
    for (int n = 0; n < 1500; ++n) {
        const bool on = n < 1000;
        level = on ? level + (1.0 - level) * c : level * (1.0 - c);
        const Stereo in{0.6 * std::sin(0.01 * n), -0.3 + 0.2 * std::cos(0.003 * n)};
        Stereo out, plain;
        ASSERT_TRUE(o.process(in, false, on, c, out));
        ASSERT_TRUE(stereo.process(in, false, false, c, plain));
        const double mid = (plain.left + plain.right) * 0.5;
        ASSERT_NEAR(out.left, plain.left + (mid - plain.left) * level, 1e-12) << n;
        ASSERT_NEAR(out.right, plain.right + (mid - plain.right) * level, 1e-12) << n;
    }
}

TEST(OutputStage, MonoCheckGlidesToIdenticalChannels) {
    OutputStage o;
    o.prepare(48000.0);
    o.reset(false, false);
    o.updateCoefficients(0.0);
    const double c = 1.0 - std::exp(-1.0 / (0.008 * 48000.0));
    Stereo out;
    // A twin that never sums shows what the stage gives once the check is off again.
    OutputStage stereo = o;
    Stereo plain;
    const auto step = [&](bool monoCheckOn) {
        o.process({0.4, -0.2}, false, monoCheckOn, c, out);
        stereo.process({0.4, -0.2}, false, false, c, plain);
    };
    step(true);
    EXPECT_NE(out.left, out.right);
    int n = 1;
    while (o.monoCheckLevel != 1.0 && n < 48000) {
        step(true);
        ++n;
    }
    EXPECT_EQ(o.monoCheckLevel, 1.0);
    step(true);
    EXPECT_EQ(out.left, out.right);
    // Switched off from rest, it glides back: 1/e of the way left after 8 ms.
    for (int i = 0; i < 384; ++i)
        step(false);
    EXPECT_NEAR(o.monoCheckLevel, std::exp(-1.0), 1e-3);
    EXPECT_NE(out.left, out.right);
    // Within 1e-12 of 0 it is set to 0, and the frames are the twin's again.
    for (n = 0; o.monoCheckLevel != 0.0 && n < 48000; ++n)
        step(false);
    EXPECT_EQ(o.monoCheckLevel, 0.0);
    for (int i = 0; i < 16; ++i) {
        step(false);
        EXPECT_TRUE(out.left == plain.left && out.right == plain.right) << i;
    }
}

TEST(EffectsChain, NeutralChainIsTheVoiceHighPassedTwiceAndLimited) {
    test::PreparedEngine e; // default sound has several effect amounts above 0: zero them
    for (ParamId id : {ParamId::DistortionDryWet, ParamId::DelayDryWet, ParamId::ReverbDryWet, ParamId::CrusherDryWet,
                       ParamId::PhaserDryWet, ParamId::FlangerDryWet, ParamId::CompressorDryWet, ParamId::GatorDepth})
        e.setParameter(index(id), 0.0);
    e.setParameter(index(ParamId::Output), 1.0);
    e.reset();
    OnePoleHighPass pre, post;
    pre.setCorner(18.0, 48000.0);
    post.a = pre.a;
    for (int i = 0; i < 2000; ++i) {
        const double v = 0.8 * std::sin(i * 0.05) + (i % 300 == 0 ? 0.5 : 0.0);
        const Stereo out = e.processEffects(v);
        const double expected = 0.95 * tanhExpFast(post.step(pre.step(v)) / 0.95);
        ASSERT_EQ(out.left, expected) << i;
        ASSERT_EQ(out.right, expected) << i;
    }
}

// Renders on: every frame finite, and the note audible again after `settle` samples.
void expectFiniteAndAudible(SynthEngine& e, int samples, int settle) {
    double peak = 0.0;
    for (int i = 0; i < samples; ++i) {
        const Stereo next = e.renderSample();
        ASSERT_TRUE(std::isfinite(next.left) && std::isfinite(next.right)) << i;
        if (i >= settle) peak = std::fmax(peak, std::fabs(next.left));
    }
    EXPECT_GT(peak, 0.01);
}

TEST(EffectsChain, NanFromTheVoiceClearsLadderAndClassicLevelAndTheSoundComesBack) {
    test::PreparedEngine e; // default sound: distortion, delay and reverb are all running
    e.noteOn(48, 1.0f, -1);
    for (int i = 0; i < 4800; ++i)
        e.renderSample();
    ASSERT_NE(e.voice().ladderState[0], 0.0);
    ASSERT_GT(e.voice().classicLevel, 0.0);
    const Stereo out = e.processEffects(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(out.left, 0.0);
    EXPECT_EQ(out.right, 0.0);
    for (double s : e.voice().ladderState)
        EXPECT_EQ(s, 0.0);
    EXPECT_EQ(e.voice().classicLevel, 0.0);
    // The note still sounds: the following frames are finite and audible again.
    ASSERT_NO_FATAL_FAILURE(expectFiniteAndAudible(e, 4800, 0));
}

TEST(EffectsChain, NanInsideTheLadderRecoversWithTheNoteStillHeld) {
    test::PreparedEngine e;
    e.noteOn(48, 1.0f, -1);
    for (int i = 0; i < 2000; ++i)
        e.renderSample();
    e.stagesForStateInjection().voice.ladderState[2] = std::numeric_limits<double>::quiet_NaN();
    const std::uint64_t clockBefore = e.effects().gator.samplesSincePosition;
    const Stereo fault = e.renderSample();
    EXPECT_EQ(fault.left, 0.0);
    EXPECT_EQ(fault.right, 0.0);
    EXPECT_EQ(e.effects().gator.samplesSincePosition, clockBefore + 1); // the chain still ran
    ASSERT_NO_FATAL_FAILURE(expectFiniteAndAudible(e, 4800, 0));
}

TEST(EffectsChain, NonFiniteInsideTheChainResetsTheEffectsButKeepsTheClock) {
    test::PreparedEngine e;
    e.noteOn(48, 1.0f, -1);
    for (int i = 0; i < 4800; ++i)
        e.renderSample();
    // Poison a recirculating buffer all round, through its write as a blown-up stage would.
    DelayLine& line = e.stagesForStateInjection().effects.delay.lineLeft;
    for (std::size_t i = 0; i < line.size(); ++i)
        line.write(std::numeric_limits<double>::quiet_NaN());
    e.setMusicalPosition(17.5);
    int faultAt = -1;
    for (int i = 0; i < 48000 && faultAt < 0; ++i) {
        const Stereo next = e.renderSample();
        if (next.left == 0.0 && next.right == 0.0 && e.effects().delay.lineLeft.buffer[0] == 0.0) faultAt = i;
    }
    ASSERT_GE(faultAt, 0);
    EXPECT_TRUE(e.effects().gator.positionValid);
    EXPECT_NEAR(e.effects().gator.currentPosition(), 17.5 + (faultAt + 1) * e.effects().gator.quarterNotesPerSample,
                1e-9);
    ASSERT_NO_FATAL_FAILURE(expectFiniteAndAudible(e, 48000, 24001));
}

} // namespace
} // namespace zorvane
