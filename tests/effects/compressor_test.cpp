#include "effects/compressor.h"
#include "params/param_specs.h"
#include "stage_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorvane {
namespace {

struct CompressorSettings {
    double thresholdDb = -18.0;
    double ratio = 4.0;
    double attackMs = 10.0;
    double releaseMs = 120.0;
    double makeupDb = 0.0;
    double mixPct = 100.0;
};

ParamValues compressorPlain(const CompressorSettings& s) {
    ParamValues p = test::plainDefaults();
    p[ParamId::CompressorThreshold] = s.thresholdDb;
    p[ParamId::CompressorRatio] = s.ratio;
    p[ParamId::CompressorAttack] = s.attackMs;
    p[ParamId::CompressorRelease] = s.releaseMs;
    p[ParamId::CompressorMakeup] = s.makeupDb;
    p[ParamId::CompressorDryWet] = s.mixPct;
    return p;
}

CompressorStage makeCompressor(const CompressorSettings& s, double sr = 48000.0) {
    CompressorStage c;
    c.prepare(sr);
    c.reset();
    c.updateCoefficients(compressorPlain(s));
    return c;
}

double dbToGain(double db) { return std::pow(10.0, db / 20.0); }

TEST(CompressorGainComputer, FollowsTheKneeAndTheRatioLine) {
    struct Case {
        double over, ratio, change;
    };
    const Case cases[] = {
        {-10.0, 4.0, 0.0},
        {-3.0, 20.0, 0.0},
        {0.0, 20.0, -0.7125},
        {3.0, 20.0, -2.85},
        {12.0, 4.0, -9.0},
        {1.5, 2.0, -0.5 * 20.25 / 12.0},
        {-1.0, 4.0, -0.75 * 4.0 / 12.0},
        {-5.0, 1.0, 0.0},
        {0.0, 1.0, 0.0},
        {40.0, 1.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(compressorGainChangeDb(c.over, c.ratio), c.change, 1e-12) << c.over << " dB, " << c.ratio << ":1";
}

TEST(CompressorGainComputer, KneeJoinsWithoutAStepOrABend) {
    for (double ratio : {1.5, 4.0, 20.0}) {
        for (double edge : {-3.0, 3.0}) {
            const double h = 1e-6;
            const double below = compressorGainChangeDb(edge - h, ratio);
            const double at = compressorGainChangeDb(edge, ratio);
            const double above = compressorGainChangeDb(edge + h, ratio);
            EXPECT_NEAR(below, at, 1e-5) << ratio << " " << edge;
            EXPECT_NEAR(above, at, 1e-5) << ratio << " " << edge;
            // Same slope on both sides: 0 at the lower edge, 1/ratio - 1 at the upper one.
            EXPECT_NEAR((at - below) / h, (above - at) / h, 1e-4) << ratio << " " << edge;
        }
    }
}

// A steady level holds the envelope exactly on it, so the gain is the static curve's.
TEST(Compressor, SteadyLevelsGetTheStaticGain) {
    struct Case {
        double levelDb;
        CompressorSettings settings;
        double expectedGain;
    };
    const double g13 = dbToGain(-13.5);
    const Case cases[] = {
        {-30.0, {}, 1.0},                                                     // below the knee
        {-18.0, {}, dbToGain(-0.5625)},                                       // at the threshold, inside the knee
        {-10.0, {}, dbToGain(-6.0)},                                          // 8 dB over at 4:1
        {0.0, {}, g13},                                                       // 18 dB over
        {0.0, {-18.0, 4.0, 10.0, 120.0, 0.0, 50.0}, (g13 - 1.0) * 0.5 + 1.0}, // the blend mixes the gain
        {-30.0, {-18.0, 4.0, 10.0, 120.0, 18.0, 100.0}, std::pow(10.0, 0.9)}, // makeup only
        {0.0, {-48.0, 1.0, 10.0, 120.0, 6.0, 100.0}, dbToGain(6.0)},          // ratio 1: makeup only
    };
    for (const Case& c : cases) {
        CompressorStage comp = makeCompressor(c.settings);
        const double x = dbToGain(c.levelDb);
        comp.envelope = x;
        const Stereo out = comp.process({x, -0.5 * x});
        EXPECT_NEAR(out.left / x, c.expectedGain, 1e-12) << c.levelDb << " dB";
        // Linked: the quieter channel gets the same gain.
        EXPECT_NEAR(out.right / (-0.5 * x), c.expectedGain, 1e-12) << c.levelDb << " dB";
    }
}

TEST(Compressor, EnvelopeFollowsTheLouderChannelWithAttackAndRelease) {
    const double sr = 48000.0;
    CompressorStage comp = makeCompressor({-18.0, 4.0, 10.0, 120.0, 0.0, 0.0}, sr);
    // 10 ms attack: 480 samples reach 1 - 1/e of a step.
    for (int n = 0; n < 480; ++n)
        comp.process({0.1, -1.0});
    EXPECT_NEAR(comp.envelope, 1.0 - std::exp(-1.0), 1e-9);
    for (int n = 0; n < 48000; ++n)
        comp.process({0.1, -1.0});
    EXPECT_NEAR(comp.envelope, 1.0, 1e-12);
    // 120 ms release: 5760 samples fall to 1/e.
    for (int n = 0; n < 5760; ++n)
        comp.process({0.0, 0.0});
    EXPECT_NEAR(comp.envelope, std::exp(-1.0), 1e-9);
    // Silence decays to exactly 0, never into subnormals.
    for (int n = 0; n < 48000 * 20; ++n)
        comp.process({0.0, 0.0});
    EXPECT_EQ(comp.envelope, 0.0);
}

TEST(Compressor, ZeroMixPassesTheInputExactlyWhileTheEnvelopeRuns) {
    const CompressorSettings dry{-40.0, 20.0, 0.1, 10.0, 18.0, 0.0};
    CompressorSettings wetSettings = dry;
    wetSettings.mixPct = 100.0;
    CompressorStage muted = makeCompressor(dry);
    CompressorStage live = makeCompressor(wetSettings);
    test::Noise noise(7);
    const auto input = [&](int) {
        const double x = noise.next();
        return Stereo{x, x * 0.3};
    };
    const auto raise = [&] { muted.updateCoefficients(compressorPlain(wetSettings)); };
    ASSERT_NO_FATAL_FAILURE(test::expectMutedThenLikeLive(muted, live, 4000, 2000, input, raise));
}

TEST(Compressor, SilenceAndFullScaleStayFiniteAtExtremeSettings) {
    CompressorStage comp = makeCompressor({-48.0, 20.0, 0.1, 10.0, 18.0, 100.0}, 384000.0);
    for (int n = 0; n < 200000; ++n) {
        const double x = (n / 1000) % 3 == 0 ? 0.0 : ((n / 5) % 2 ? 1.0 : -1.0);
        const Stereo out = comp.process({x, -x});
        ASSERT_TRUE(std::isfinite(out.left) && std::isfinite(out.right)) << n;
        // Makeup is the largest gain there is.
        ASSERT_LE(std::fabs(out.left), std::pow(10.0, 0.9) * std::fabs(x) + 1e-12) << n;
    }
}

TEST(Compressor, ResetForgetsThePreviousLevel) {
    CompressorStage used = makeCompressor({});
    for (int n = 0; n < 1000; ++n)
        used.process({1.0, 1.0});
    used.reset();
    CompressorStage fresh = makeCompressor({});
    for (int n = 0; n < 2000; ++n) {
        const double x = n < 1000 ? 0.05 : 0.8;
        ASSERT_EQ(used.process({x, x}).left, fresh.process({x, x}).left) << n;
    }
}

TEST(Compressor, ProcessingAndUpdatesDoNotAllocate) {
    const CompressorSettings s{};
    CompressorStage comp = makeCompressor(s);
    const ParamValues plain = compressorPlain(s);
    EXPECT_EQ(test::allocationsWhileRunning(comp, plain, {0.5, -0.5}), 0u);
}

} // namespace
} // namespace zorvane
