#include "effects/flanger.h"
#include "params/param_specs.h"
#include "stage_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zorvane {
namespace {

ParamValues flangerPlain(double rateHz, double depthMs, double feedbackPct, double mixPct) {
    ParamValues p = test::plainDefaults();
    p[ParamId::FlangerRate] = rateHz;
    p[ParamId::FlangerDepth] = depthMs;
    p[ParamId::FlangerFeedback] = feedbackPct;
    p[ParamId::FlangerDryWet] = mixPct;
    return p;
}

FlangerStage makeFlanger(double sr, const ParamValues& plain) {
    FlangerStage fl;
    fl.prepare(sr);
    fl.reset();
    fl.updateCoefficients(plain);
    return fl;
}

using test::Noise;

TEST(Flanger, LinesHoldTwelveMillisecondsPlusFour) {
    struct Case {
        double sr;
        std::size_t length;
    };
    for (const Case c :
         {Case{8000.0, 100}, Case{44100.0, 533}, Case{48000.0, 580}, Case{96000.0, 1156}, Case{384000.0, 4612}}) {
        FlangerStage fl;
        fl.prepare(c.sr);
        EXPECT_EQ(fl.lines[0].size(), c.length) << c.sr;
        EXPECT_EQ(fl.lines[1].size(), c.length) << c.sr;
        EXPECT_DOUBLE_EQ(fl.dcBlock.a, std::exp(-kTwoPi * 20.0 / c.sr)) << c.sr;
    }
}

// Feeds a ramp with no feedback and full mix: out = (x + r) / 2 and the linear
// interpolation of a ramp is exact, so the delay in samples is x - (2 out - x).
struct SweepTrace {
    std::vector<double> left, right;
};

SweepTrace traceDelays(double sr, double rateHz, double depthMs, int samples) {
    FlangerStage fl = makeFlanger(sr, flangerPlain(rateHz, depthMs, 0.0, 100.0));
    SweepTrace t;
    const int warmup = static_cast<int>(fl.lines[0].size());
    for (int n = 0; n < warmup + samples; ++n) {
        const double x = static_cast<double>(n);
        const Stereo out = fl.process({x, x});
        if (n < warmup) continue;
        t.left.push_back(x - (2.0 * out.left - x));
        t.right.push_back(x - (2.0 * out.right - x));
    }
    return t;
}

TEST(Flanger, DelaySweepsFromOneMillisecondByTheDepth) {
    const double sr = 48000.0;
    for (double depthMs : {0.1, 3.0, 8.0}) {
        const SweepTrace t = traceDelays(sr, 2.0, depthMs, 48000);
        const auto [lo, hi] = std::minmax_element(t.left.begin(), t.left.end());
        EXPECT_NEAR(*lo, 0.001 * sr, 1e-3) << depthMs;
        EXPECT_NEAR(*hi, (1.0 + depthMs) * 0.001 * sr, 1e-3) << depthMs;
        const auto [rlo, rhi] = std::minmax_element(t.right.begin(), t.right.end());
        EXPECT_NEAR(*rlo, *lo, 1e-3) << depthMs;
        EXPECT_NEAR(*rhi, *hi, 1e-3) << depthMs;
    }
}

TEST(Flanger, RightChannelRunsAQuarterCycleAhead) {
    // At 2 Hz a cycle is 24000 samples: the right delay now is the left delay 6000 samples later.
    const SweepTrace t = traceDelays(48000.0, 2.0, 3.0, 30000);
    for (std::size_t n = 0; n + 6000 < t.left.size(); n += 250)
        ASSERT_NEAR(t.right[n], t.left[n + 6000], 1e-6) << n;
    // And the two are not simply equal.
    EXPECT_GT(std::fabs(t.right[0] - t.left[0]), 10.0);
}

// First echo of an impulse and its recirculation, with a nearly fixed 1..1.1 ms delay.
std::vector<double> impulseResponse(double feedbackPct, int length) {
    FlangerStage fl = makeFlanger(48000.0, flangerPlain(0.02, 0.1, feedbackPct, 100.0));
    std::vector<double> out;
    for (int n = 0; n < length; ++n)
        out.push_back(fl.process({n == 0 ? 1.0 : 0.0, 0.0}).left);
    return out;
}

TEST(Flanger, NegativeFeedbackInvertsTheRecirculationAtTheSameWetLevel) {
    const std::vector<double> pos = impulseResponse(90.0, 150);
    const std::vector<double> neg = impulseResponse(-90.0, 150);
    // The dry impulse at sample 0 is scaled by 0.5 / 1.45 for both signs.
    EXPECT_DOUBLE_EQ(pos[0], 0.5 / 1.45);
    EXPECT_DOUBLE_EQ(neg[0], 0.5 / 1.45);
    // First echo near 48 samples: identical, and its weights add up to the same wet level.
    double echo = 0.0;
    for (int n = 40; n < 60; ++n) {
        ASSERT_EQ(pos[n], neg[n]) << n;
        echo += pos[n];
    }
    EXPECT_NEAR(echo, 0.5 / 1.45, 1e-3);
    // Second pass near 96 samples: opposite sign, non-zero.
    double second = 0.0;
    for (int n = 90; n < 110; ++n) {
        ASSERT_EQ(pos[n], -neg[n]) << n;
        second += pos[n];
    }
    EXPECT_GT(second, 0.1);
}

TEST(Flanger, ZeroMixPassesTheInputExactlyWhileTheLinesRun) {
    const ParamValues dry = flangerPlain(0.4, 5.0, -70.0, 0.0);
    const ParamValues wet = flangerPlain(0.4, 5.0, -70.0, 100.0);
    FlangerStage muted = makeFlanger(48000.0, dry);
    FlangerStage live = makeFlanger(48000.0, wet);
    Noise noise;
    const auto input = [&](int) { return Stereo{noise.next(), noise.next()}; };
    const auto raise = [&] { muted.updateCoefficients(wet); };
    ASSERT_NO_FATAL_FAILURE(test::expectMutedThenLikeLive(muted, live, 4000, 2000, input, raise));
}

TEST(Flanger, ResetClearsLinesFiltersAndPhase) {
    const ParamValues plain = flangerPlain(3.0, 8.0, 90.0, 100.0);
    FlangerStage used = makeFlanger(48000.0, plain);
    Noise noise;
    for (int n = 0; n < 777; ++n)
        used.process({noise.next(), noise.next()});
    used.reset();
    used.updateCoefficients(plain);
    FlangerStage fresh = makeFlanger(48000.0, plain);
    Noise again;
    const auto input = [&](int) { return Stereo{again.next(), again.next()}; };
    ASSERT_NO_FATAL_FAILURE(test::expectSameOutput(used, fresh, 3000, input));
}

TEST(Flanger, ExtremeSettingsStayBoundedAndFinite) {
    for (double sr : {8000.0, 48000.0, 384000.0}) {
        for (double fb : {-90.0, 90.0}) {
            FlangerStage fl = makeFlanger(sr, flangerPlain(8.0, 8.0, fb, 100.0));
            Noise noise;
            double peak = 0.0;
            for (int n = 0; n < 100000; ++n) {
                const double x = (n / 300) % 2 ? 1.0 : noise.next();
                const Stereo out = fl.process({x, x});
                ASSERT_TRUE(std::isfinite(out.left) && std::isfinite(out.right)) << sr << " " << n;
                peak = std::max({peak, std::fabs(out.left), std::fabs(out.right)});
            }
            EXPECT_LT(peak, 2.0) << sr << " " << fb;
        }
    }
}

TEST(Flanger, ProcessingAndUpdatesDoNotAllocate) {
    const ParamValues plain = flangerPlain(0.18, 3.0, 40.0, 50.0);
    FlangerStage fl = makeFlanger(48000.0, plain);
    EXPECT_EQ(test::allocationsWhileRunning(fl, plain, {0.5, -0.5}), 0u);
}

} // namespace
} // namespace zorvane
