#include "effects/phaser.h"
#include "params/param_specs.h"
#include "stage_test_support.h"

#include <gtest/gtest.h>

#include "support/sine_response.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace zorvane {
namespace {

ParamValues phaserPlain(double rateHz, double depthPct, double feedbackPct, double mixPct) {
    ParamValues p = test::plainDefaults();
    p[ParamId::PhaserRate] = rateHz;
    p[ParamId::PhaserDepth] = depthPct;
    p[ParamId::PhaserFeedback] = feedbackPct;
    p[ParamId::PhaserDryWet] = mixPct;
    return p;
}

PhaserStage makePhaser(double sr, const ParamValues& plain) {
    PhaserStage ph;
    ph.prepare(sr);
    ph.reset();
    ph.updateCoefficients(plain);
    return ph;
}

using test::Noise;

// The corner a coefficient (1 - t) / (1 + t), t = tan(pi f / sr), stands for.
double cornerOf(double coef, double sr) { return std::atan((1.0 - coef) / (1.0 + coef)) * sr / kPi; }

TEST(Phaser, DepthZeroHoldsTheStagesAroundEightHundredHertz) {
    const double sr = 48000.0;
    PhaserStage ph = makePhaser(sr, phaserPlain(3.0, 0.0, 35.0, 100.0));
    const double expected[6] = {520.0, 680.0, 800.0, 960.0, 1240.0, 1520.0};
    Noise noise;
    // Check at several points of the LFO cycle: with no depth the phase must not matter.
    for (int n = 0; n < 20000; ++n) {
        ph.process({noise.next(), noise.next()});
        if (n % 4999 != 0) continue;
        for (int k = 0; k < 6; ++k) {
            EXPECT_NEAR(cornerOf(ph.stageCoefs[k][0], sr), expected[k], 1e-6) << "stage " << k << " sample " << n;
            EXPECT_EQ(ph.stageCoefs[k][0], ph.stageCoefs[k][1]) << "stage " << k;
        }
    }
}

TEST(Phaser, DepthZeroGivesIdenticalChannelsForMonoInput) {
    PhaserStage ph = makePhaser(48000.0, phaserPlain(1.0, 0.0, 85.0, 100.0));
    Noise noise;
    for (int n = 0; n < 5000; ++n) {
        const double x = noise.next();
        const Stereo out = ph.process({x, x});
        ASSERT_EQ(out.left, out.right) << n;
    }
}

TEST(Phaser, FullDepthSweepsTwoPointFourOctavesWithTheRightChannelAQuarterAhead) {
    const double sr = 48000.0;
    PhaserStage ph = makePhaser(sr, phaserPlain(2.0, 100.0, 0.0, 100.0));
    double lo = 1e9, hi = 0.0;
    for (int n = 0; n < 48000; ++n) {
        ph.process({0.0, 0.0});
        if (n % 16 != 0) continue; // right after a refresh
        const double fl = cornerOf(ph.stageCoefs[2][0], sr);
        const double fr = cornerOf(ph.stageCoefs[2][1], sr);
        lo = std::min(lo, fl);
        hi = std::max(hi, fl);
        // Left follows sin, right cos of the same phase: the sweep offsets are on a unit circle.
        const double sl = std::log2(fl / 800.0) / 2.4;
        const double sq = std::log2(fr / 800.0) / 2.4;
        ASSERT_NEAR(sl * sl + sq * sq, 1.0, 1e-9) << n;
    }
    EXPECT_NEAR(lo, 151.57, 0.05);
    EXPECT_NEAR(hi, 4222.4, 0.1);
}

TEST(Phaser, StageCornersStopAtTheNyquistGuard) {
    const double sr = 8000.0;
    PhaserStage ph = makePhaser(sr, phaserPlain(1.0, 100.0, 0.0, 100.0));
    double hi[6] = {};
    for (int n = 0; n < 8000; ++n) {
        ph.process({0.0, 0.0});
        for (int k = 0; k < 6; ++k)
            hi[k] = std::max(hi[k], cornerOf(ph.stageCoefs[k][0], sr));
    }
    // The sweep top of 4222.4 Hz x factor is clipped to 3360 Hz for all stages but the lowest.
    EXPECT_NEAR(hi[0], 4222.4 * 0.65, 0.2);
    for (int k = 1; k < 6; ++k)
        EXPECT_NEAR(hi[k], 0.42 * sr, 1e-6) << "stage " << k;
}

TEST(Phaser, AllpassChainKeepsTheLevelOfASine) {
    // Without feedback the wet path is a pure allpass: out = (x + v) / 2, so v = 2 out - x.
    const double sr = 48000.0;
    for (double hz : {60.0, 800.0, 1500.0, 9000.0}) {
        PhaserStage ph = makePhaser(sr, phaserPlain(0.35, 0.0, 0.0, 100.0));
        double inPower = 0.0, wetPower = 0.0;
        for (int n = 0; n < 96000; ++n) {
            const double x = std::sin(kTwoPi * hz * n / sr);
            const Stereo out = ph.process({x, x});
            if (n < 48000) continue;
            const double v = 2.0 * out.left - x;
            inPower += x * x;
            wetPower += v * v;
        }
        EXPECT_NEAR(wetPower / inPower, 1.0, 2e-3) << hz << " Hz";
    }
}

TEST(Phaser, FeedbackSettlesOnTheSaturatedFixedPointAtDc) {
    // The allpass chain has unity gain at DC, so v settles where v = x + fb tanh(v);
    // the wet output is (x + v) / 2 normalised by 1 + fb / 2.
    const double x = 0.3;
    for (double fbPct : {0.0, 35.0, 85.0}) {
        const double fb = fbPct * 0.01;
        double v = x;
        for (int i = 0; i < 2000; ++i)
            v = x + fb * std::tanh(v);
        PhaserStage ph = makePhaser(48000.0, phaserPlain(0.35, 0.0, fbPct, 100.0));
        Stereo out{};
        for (int n = 0; n < 96000; ++n)
            out = ph.process({x, x});
        EXPECT_NEAR(out.left, (x + v) * 0.5 / (1.0 + fb * 0.5), 1e-9) << fbPct;
        EXPECT_NEAR(out.right, out.left, 1e-12);
    }
}

// The phaser's small-signal response from its parts: six first-order allpasses
// (z^-1 - c) / (1 - c z^-1) with c = (1 - t) / (1 + t), t = tan(pi f / sr), at
// the sweep centre times the stage factors; the last stage's output fed back one
// sample later; the wet sum (x + y) / 2 / (1 + fb / 2) blended by the mix.
std::complex<double> phaserResponse(double sr, double centre, double fb, double mix, double hz) {
    const std::complex<double> zi = std::polar(1.0, -kTwoPi * hz / sr);
    std::complex<double> chain = 1.0;
    for (double factor : {0.65, 0.85, 1.0, 1.2, 1.55, 1.9}) {
        const double t = std::tan(kPi * std::clamp(centre * factor, 20.0, 0.42 * sr) / sr);
        const double c = (1.0 - t) / (1.0 + t);
        chain *= (zi - c) / (1.0 - c * zi);
    }
    const std::complex<double> y = chain / (1.0 - fb * zi * chain);
    return ((1.0 + y) * 0.5 / (1.0 + 0.5 * fb) - 1.0) * mix + 1.0;
}

// Measured through process() on one channel (the other carries the same sine,
// inverted and halved, so a channel that listened to its neighbour would show).
std::complex<double> measuredPhaser(double sr, const ParamValues& plain, int channel, double hz, std::size_t settle,
                                    std::size_t window) {
    PhaserStage ph = makePhaser(sr, plain);
    return test::sineResponse(
        [&](double x) {
            const Stereo in = channel == 0 ? Stereo{x, -0.5 * x} : Stereo{-0.5 * x, x};
            const Stereo out = ph.process(in);
            return channel == 0 ? out.left : out.right;
        },
        hz / sr, settle, window, 1e-6);
}

TEST(Phaser, SignalPassesSixAllpassesAndTheFeedbackOnBothChannels) {
    // Six stages turn the phase by 6 x 180 degrees over the band, half of it at
    // the middle stage's corner: one stage more or less shows at every frequency.
    const double sr = 48000.0;
    const struct { double feedbackPct, mixPct; } settings[] = {{0.0, 100.0}, {35.0, 100.0}, {85.0, 60.0}};
    for (const auto& s : settings)
        for (int channel : {0, 1})
            for (double hz : {100.0, 520.0, 800.0, 1240.0, 3000.0, 12000.0}) {
                const ParamValues plain = phaserPlain(0.35, 0.0, s.feedbackPct, s.mixPct);
                const std::complex<double> want = phaserResponse(sr, 800.0, 0.01 * s.feedbackPct, 0.01 * s.mixPct, hz);
                const std::complex<double> got = measuredPhaser(sr, plain, channel, hz, 20000, 9600);
                EXPECT_LT(std::abs(got - want), 1e-6 * std::abs(want))
                    << hz << " Hz, feedback " << s.feedbackPct << ", mix " << s.mixPct << ", channel " << channel
                    << ": got " << got << ", want " << want;
            }
}

TEST(Phaser, RightChannelStartsAQuarterCycleAheadAtTheTopOfTheSweep) {
    // At full depth the right channel's sweep starts at sin(90 degrees): its
    // centre sits at the top, 800 x 2^2.4 Hz, where a slow LFO barely moves it,
    // while the left one starts at the middle, 800 Hz.
    const double sr = 48000.0;
    const ParamValues plain = phaserPlain(0.02, 100.0, 0.0, 100.0);
    for (double hz : {1000.0, 2000.0, 3000.0}) {
        const std::complex<double> want = phaserResponse(sr, 800.0 * std::exp2(2.4), 0.0, 1.0, hz);
        const std::complex<double> got = measuredPhaser(sr, plain, 1, hz, 480, 2400);
        EXPECT_LT(std::abs(got - want), 2e-3) << hz << " Hz: got " << got << ", want " << want;
        const std::complex<double> left = measuredPhaser(sr, plain, 0, hz, 480, 2400);
        EXPECT_GT(std::abs(left - want), 0.1) << hz << " Hz: the left channel starts elsewhere";
    }
}

TEST(Phaser, ZeroMixPassesTheInputExactlyWhileTheChainRuns) {
    const double sr = 48000.0;
    const ParamValues dry = phaserPlain(0.7, 80.0, 60.0, 0.0);
    const ParamValues wet = phaserPlain(0.7, 80.0, 60.0, 100.0);
    PhaserStage muted = makePhaser(sr, dry);
    PhaserStage live = makePhaser(sr, wet);
    Noise noise;
    // The muted stage runs its states all along, so once raised it continues exactly like the live one.
    const auto input = [&](int) { return Stereo{noise.next(), noise.next()}; };
    const auto raise = [&] { muted.updateCoefficients(wet); };
    ASSERT_NO_FATAL_FAILURE(test::expectMutedThenLikeLive(muted, live, 4000, 2000, input, raise));
}

TEST(Phaser, ResetStartsAgainFromTheBeginning) {
    const ParamValues plain = phaserPlain(1.3, 100.0, 85.0, 100.0);
    PhaserStage used = makePhaser(48000.0, plain);
    Noise noise;
    for (int n = 0; n < 1237; ++n)
        used.process({noise.next(), noise.next()});
    used.reset();
    used.updateCoefficients(plain);
    PhaserStage fresh = makePhaser(48000.0, plain);
    Noise again;
    const auto input = [&](int) { return Stereo{again.next(), again.next()}; };
    ASSERT_NO_FATAL_FAILURE(test::expectSameOutput(used, fresh, 3000, input));
}

TEST(Phaser, ExtremeSettingsStayBoundedAndFinite) {
    for (double sr : {8000.0, 48000.0, 384000.0}) {
        PhaserStage ph = makePhaser(sr, phaserPlain(8.0, 100.0, 85.0, 100.0));
        Noise noise;
        double peak = 0.0;
        for (int n = 0; n < 200000; ++n) {
            // Full-scale square bursts alternating with noise.
            const double x = (n / 500) % 2 ? ((n / 7) % 2 ? 1.0 : -1.0) : noise.next();
            const Stereo out = ph.process({x, -x});
            ASSERT_TRUE(std::isfinite(out.left) && std::isfinite(out.right)) << sr << " " << n;
            peak = std::max({peak, std::fabs(out.left), std::fabs(out.right)});
        }
        EXPECT_LT(peak, 4.0) << sr;
    }
}

TEST(Phaser, ProcessingAndUpdatesDoNotAllocate) {
    const ParamValues plain = phaserPlain(2.0, 70.0, 35.0, 50.0);
    PhaserStage ph = makePhaser(48000.0, plain);
    EXPECT_EQ(test::allocationsWhileRunning(ph, plain, {0.5, -0.5}), 0u);
}

} // namespace
} // namespace zorvane
