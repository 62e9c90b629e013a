#include "effects/spatializer.h"
#include "params/param_specs.h"
#include "stage_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zorvane {
namespace {

struct SpatialSettings {
    double widthPct = 100.0;
    double positionPct = 0.0;
    double depthPct = 0.0;
    double mixPct = 100.0;
    double mode = 0.0; // 0 "M/S SAFE", 1 "HAAS"
    double haasLeftMs = 0.0;
    double haasRightMs = 12.0;
};

ParamValues spatialPlain(const SpatialSettings& s) {
    ParamValues p = test::plainDefaults();
    p[ParamId::SpatialWidth] = s.widthPct;
    p[ParamId::SpatialPosition] = s.positionPct;
    p[ParamId::SpatialDepth] = s.depthPct;
    p[ParamId::SpatialDryWet] = s.mixPct;
    p[ParamId::SpatialMode] = s.mode;
    p[ParamId::HaasLeftDelay] = s.haasLeftMs;
    p[ParamId::HaasRightDelay] = s.haasRightMs;
    return p;
}

SpatializerStage makeSpatializer(const SpatialSettings& s, double sr = 48000.0) {
    SpatializerStage sp;
    sp.prepare(sr);
    sp.reset();
    sp.updateCoefficients(spatialPlain(s));
    return sp;
}

using test::Noise;

// Runs a stage with the engine's 16-sample control schedule.
std::vector<Stereo> render(SpatializerStage& sp, const SpatialSettings& s, const std::vector<Stereo>& in) {
    const ParamValues plain = spatialPlain(s);
    std::vector<Stereo> out;
    for (std::size_t n = 0; n < in.size(); ++n) {
        if (n % 16 == 0) sp.updateCoefficients(plain);
        out.push_back(sp.process(in[n]));
    }
    return out;
}

// Independent noise per channel; `rightSign` -1 flips the right channel.
std::vector<Stereo> stereoNoise(int n, double rightSign = 1.0) {
    Noise noise;
    std::vector<Stereo> v;
    for (int i = 0; i < n; ++i) {
        const double a = noise.next();
        v.push_back({a, rightSign * noise.next()});
    }
    return v;
}

std::vector<Stereo> monoNoise(int n) {
    Noise noise;
    std::vector<Stereo> v;
    for (int i = 0; i < n; ++i) {
        const double a = noise.next();
        v.push_back({a, a});
    }
    return v;
}

TEST(Spatializer, BuffersAreSizedForTheSampleRate) {
    struct Case {
        double sr;
        std::size_t a, b, haas, reflections;
    };
    for (const Case c : {Case{8000.0, 57, 91, 244, 568}, Case{44100.0, 314, 499, 1327, 3095},
                         Case{48000.0, 341, 543, 1444, 3368}, Case{96000.0, 682, 1085, 2884, 6728}}) {
        SpatializerStage sp;
        sp.prepare(c.sr);
        EXPECT_EQ(sp.decorrelatorA.size(), c.a) << c.sr;
        EXPECT_EQ(sp.decorrelatorB.size(), c.b) << c.sr;
        EXPECT_EQ(sp.haasLeft.size(), c.haas) << c.sr;
        EXPECT_EQ(sp.haasRight.size(), c.haas) << c.sr;
        EXPECT_EQ(sp.reflections.size(), c.reflections) << c.sr;
    }
}

TEST(Spatializer, NeutralOrDrySettingsReturnTheInputBitExactly) {
    const SpatialSettings neutral{};
    const SpatialSettings cases[] = {
        neutral,
        {100.0, 0.0, 0.0, 30.0, 0.0, 0.0, 12.0}, // neutral at any dry/wet
        {100.0, 0.0, 0.0, 0.0, 0.0, 0.0, 12.0},
        {200.0, -70.0, 100.0, 0.0, 1.0, 30.0, 5.0}, // dry/wet 0 in every setting
        {0.0, 40.0, 20.0, 0.0, 0.0, 0.0, 12.0},
    };
    const std::vector<Stereo> in = stereoNoise(6000);
    for (const SpatialSettings& s : cases) {
        SpatializerStage sp = makeSpatializer(s);
        const std::vector<Stereo> out = render(sp, s, in);
        for (std::size_t n = 0; n < in.size(); ++n) {
            ASSERT_EQ(out[n].left, in[n].left) << "width " << s.widthPct << " mix " << s.mixPct << " at " << n;
            ASSERT_EQ(out[n].right, in[n].right) << "width " << s.widthPct << " mix " << s.mixPct << " at " << n;
        }
    }
}

TEST(Spatializer, NeutralMsSafeReturnsTheInputOnlyOnceTheModeGlideHasEnded) {
    SpatialSettings s{}; // neutral, M/S SAFE, a 12 ms Haas delay on the right
    SpatializerStage sp = makeSpatializer(s);
    const std::vector<Stereo> in = stereoNoise(20000);
    const auto run = [&](std::size_t from, std::size_t to) {
        std::vector<Stereo> out;
        const ParamValues plain = spatialPlain(s);
        for (std::size_t n = from; n < to; ++n) {
            if (n % 16 == 0) sp.updateCoefficients(plain);
            out.push_back(sp.process(in[n]));
        }
        return out;
    };
    const auto countSame = [&](const std::vector<Stereo>& out, std::size_t from) {
        int same = 0;
        for (std::size_t i = 0; i < out.size(); ++i)
            same += test::sameBits(out[i].left, in[from + i].left) && test::sameBits(out[i].right, in[from + i].right);
        return same;
    };
    EXPECT_EQ(countSame(run(0, 320), 0), 320);
    s.mode = 1.0; // HAAS glides in from the next refresh
    EXPECT_EQ(countSame(run(320, 5120), 320), 0);
    s.mode = 0.0; // and out again: heard until the level has come down to 0 (within 1e-12, then set)
    const std::vector<Stereo> out = run(5120, 20000);
    EXPECT_EQ(sp.modeLevel, 0.0);
    int lastHeard = -1;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (!test::sameBits(out[i].left, in[5120 + i].left) || !test::sameBits(out[i].right, in[5120 + i].right))
            lastHeard = static_cast<int>(i);
    // 5 ms per 1/e: about 27.6 time constants, 6630 samples, to get within 1e-12.
    EXPECT_GT(lastHeard, 6000);
    EXPECT_LT(lastHeard, 7500);
    EXPECT_EQ(countSame(out, 5120), static_cast<int>(out.size()) - 1 - lastHeard);
}

TEST(Spatializer, ZeroWidthGivesTheMidOnBothSides) {
    const SpatialSettings s{0.0, 0.0, 0.0, 100.0, 0.0, 0.0, 12.0};
    SpatializerStage sp = makeSpatializer(s);
    const std::vector<Stereo> in = stereoNoise(3000);
    const std::vector<Stereo> out = render(sp, s, in);
    for (std::size_t n = 0; n < in.size(); ++n) {
        const double mid = (in[n].left + in[n].right) * 0.5;
        ASSERT_EQ(out[n].left, mid) << n;
        ASSERT_EQ(out[n].right, mid) << n;
    }
}

TEST(Spatializer, WideningLeavesTheMidAloneAndDecorrelatesTheUpperBand) {
    const SpatialSettings s{200.0, 0.0, 0.0, 100.0, 0.0, 0.0, 12.0};
    SpatializerStage sp = makeSpatializer(s);
    const std::vector<Stereo> in = monoNoise(6000); // no side at the input
    const std::vector<Stereo> out = render(sp, s, in);
    double sidePower = 0.0;
    for (std::size_t n = 0; n < in.size(); ++n) {
        ASSERT_NEAR((out[n].left + out[n].right) * 0.5, in[n].left, 1e-15) << n;
        const double side = (out[n].left - out[n].right) * 0.5;
        sidePower += side * side;
    }
    // The two diffusers make side content out of a mono signal.
    EXPECT_GT(sidePower / in.size(), 1e-3);
}

TEST(Spatializer, PositionPansWithCrossfeed) {
    struct Case {
        double positionPct;
        double ll, lr, rl, rr; // out.left = ll a + lr b; out.right = rl a + rr b
    };
    const double r2 = std::sqrt(2.0);
    const double n50 = std::sqrt(1.0 + std::sin(kPi / 4.0)); // 1.3066
    const Case cases[] = {
        {100.0, 0.0, 0.0, 1.0 / r2, 1.0 / r2},
        {50.0, std::cos(kPi / 4.0) / n50, 0.0, std::sin(kPi / 4.0) / n50, 1.0 / n50},
        {-100.0, 1.0 / r2, 1.0 / r2, 0.0, 0.0},
        {-50.0, 1.0 / n50, std::sin(kPi / 4.0) / n50, 0.0, std::cos(kPi / 4.0) / n50},
    };
    for (const Case& c : cases) {
        const SpatialSettings s{100.0, c.positionPct, 0.0, 100.0, 0.0, 0.0, 12.0};
        SpatializerStage sp = makeSpatializer(s);
        const std::vector<Stereo> in = stereoNoise(500);
        const std::vector<Stereo> out = render(sp, s, in);
        for (std::size_t n = 0; n < in.size(); ++n) {
            const double a = in[n].left, b = in[n].right;
            ASSERT_NEAR(out[n].left, c.ll * a + c.lr * b, 1e-12) << c.positionPct << " " << n;
            ASSERT_NEAR(out[n].right, c.rl * a + c.rr * b, 1e-12) << c.positionPct << " " << n;
        }
    }
    // The rounded figures for +50 %.
    EXPECT_NEAR(cases[1].ll, 0.5412, 1e-4);
    EXPECT_NEAR(n50, 1.3066, 1e-4);
}

TEST(Spatializer, FullDepthDullsQuietensAndAddsReflections) {
    const SpatialSettings s{100.0, 0.0, 100.0, 100.0, 0.0, 0.0, 12.0};
    const double sr = 48000.0;
    // A centred impulse: the direct sound is low-passed and scaled by 0.55 / 1.45; the
    // reflections of the mid signal come back at 14, 27 and 43 ms, 0.32 / 1.45 in all.
    SpatializerStage sp = makeSpatializer(s, sr);
    std::vector<Stereo> in(3000, Stereo{0.0, 0.0});
    in[0] = {1.0, 1.0};
    const std::vector<Stereo> out = render(sp, s, in);
    const double c = 1.0 - std::exp(-kTwoPi * 2800.0 / sr);
    EXPECT_NEAR(out[0].left, c * 0.55 / 1.45, 1e-12);
    EXPECT_NEAR(out[672].left, 0.32 * 0.5 / 1.45, 1e-12);
    EXPECT_NEAR(out[1296].left, 0.32 * 0.3 / 1.45, 1e-12);
    EXPECT_NEAR(out[2064].right, 0.32 * 0.2 / 1.45, 1e-12);
    EXPECT_NEAR(out[1000].left, 0.0, 1e-12);
    EXPECT_EQ(out[672].left, out[672].right);

    // Steady DC: direct 0.55 + reflections 0.32, over 1.45.
    SpatializerStage dc = makeSpatializer(s, sr);
    const std::vector<Stereo> level = render(dc, s, std::vector<Stereo>(6000, Stereo{0.5, 0.5}));
    EXPECT_NEAR(level.back().left, 0.5 * 0.87 / 1.45, 1e-12);
}

TEST(Spatializer, DistanceLowPassCornerFollowsTheDepth) {
    struct Case {
        double sr, depthPct, cornerHz;
    };
    for (const Case c : {Case{48000.0, 0.0, 18000.0}, Case{48000.0, 100.0, 2800.0},
                         Case{48000.0, 50.0, 18000.0 * std::sqrt(0.15555555555555556)}, Case{8000.0, 0.0, 3360.0}}) {
        SpatializerStage sp = makeSpatializer({100.0, 0.0, c.depthPct, 100.0, 0.0, 0.0, 12.0}, c.sr);
        EXPECT_NEAR(-std::log(1.0 - sp.depthCoef) * c.sr / kTwoPi, c.cornerHz, 1e-6) << c.sr << " " << c.depthPct;
    }
}

TEST(Spatializer, HaasWithoutDelaysGivesBackTheInput) {
    const SpatialSettings s{100.0, 0.0, 0.0, 100.0, 1.0, 0.0, 0.0};
    SpatializerStage sp = makeSpatializer(s);
    const std::vector<Stereo> in = stereoNoise(4000);
    const std::vector<Stereo> out = render(sp, s, in);
    for (std::size_t n = 0; n < in.size(); ++n) {
        ASSERT_NEAR(out[n].left, in[n].left, 1e-12) << n;
        ASSERT_NEAR(out[n].right, in[n].right, 1e-12) << n;
    }
}

TEST(Spatializer, HaasDelaysOnlyTheUpperBandOfTheRightChannelByTwelveMilliseconds) {
    const SpatialSettings s{100.0, 0.0, 0.0, 100.0, 1.0, 0.0, 12.0};
    SpatializerStage sp = makeSpatializer(s);
    const std::vector<Stereo> in = stereoNoise(5000);
    const std::vector<Stereo> out = render(sp, s, in);
    // The right channel's upper band as the crossover splits it: 180 Hz high-passed
    // twice, mid minus side.
    std::array<OnePoleHighPass, 4> hp;
    for (OnePoleHighPass& f : hp)
        f.setCorner(180.0, 48000.0);
    std::vector<double> highRight;
    for (const Stereo& x : in) {
        const double mid = (x.left + x.right) * 0.5, side = (x.left - x.right) * 0.5;
        highRight.push_back(hp[1].step(hp[0].step(mid)) - hp[3].step(hp[2].step(side)));
    }
    for (std::size_t n = 0; n < in.size(); ++n) {
        const double delayedHigh = n >= 576 ? highRight[n - 576] : 0.0;
        ASSERT_NEAR(out[n].left, in[n].left, 1e-12) << n;
        ASSERT_NEAR(out[n].right, in[n].right - highRight[n] + delayedHigh, 1e-12) << n;
    }
}

TEST(Spatializer, HaasDelaysBeyondThirtyMillisecondsCountAsThirty) {
    SpatialSettings over{100.0, 0.0, 0.0, 100.0, 1.0, 40.0, 12.0};
    SpatialSettings top = over;
    top.haasLeftMs = 30.0;
    SpatializerStage a = makeSpatializer(over);
    SpatializerStage b = makeSpatializer(top);
    EXPECT_EQ(a.haasTargetLeft, 1440.0);
    const std::vector<Stereo> in = stereoNoise(4000);
    const std::vector<Stereo> outA = render(a, over, in);
    const std::vector<Stereo> outB = render(b, top, in);
    for (std::size_t n = 0; n < in.size(); ++n) {
        ASSERT_EQ(outA[n].left, outB[n].left) << n;
        ASSERT_EQ(outA[n].right, outB[n].right) << n;
    }
}

TEST(Spatializer, ModeAndDelayChangesGlideButResetJumps) {
    SpatialSettings s{100.0, 0.0, 0.0, 100.0, 0.0, 0.0, 12.0};
    SpatializerStage sp = makeSpatializer(s);
    render(sp, s, std::vector<Stereo>(320, Stereo{}));
    s.mode = 1.0;
    s.haasRightMs = 24.0;
    // About 5 ms (240 samples) to cover 1 - 1/e of the way.
    render(sp, s, std::vector<Stereo>(240, Stereo{}));
    EXPECT_NEAR(sp.modeLevel, 1.0 - std::exp(-1.0), 1e-9);
    EXPECT_NEAR(sp.haasDelayRight, 576.0 + 576.0 * (1.0 - std::exp(-1.0)), 1e-6);
    // After a reset the first refresh sets both at once.
    sp.reset();
    sp.updateCoefficients(spatialPlain(s));
    EXPECT_EQ(sp.modeLevel, 1.0);
    EXPECT_EQ(sp.haasDelayRight, 1152.0);
}

TEST(Spatializer, WholeReflectionAndHaasTapsReadOneSampleLikeTheInterpolatedRead) {
    // A twin with the whole taps forgotten after every refresh takes the interpolated
    // reads: both must agree in every bit. Halfway the right Haas delay moves, so it
    // glides (fractional) and then settles on its new target.
    struct Case {
        double rate;
        double haasLeftMs;
        double haasRightMs;
        double movedRightMs;
        bool wholeReflections;
        std::size_t wholeLeft; // after the move
        std::size_t wholeRight;
    };
    const Case cases[] = {
        {48000, 3, 12, 2.5, true, 144, 120},
        {48000, 0.01, 30, 1.0 / 48, true, 0, 0}, // 0.48 and then 1 sample: blends, not taps
        {44100, 10, 12, 20, false, 441, 882},    // 14 ms is 617.4 samples, 12 ms 529.2
        {96000, 7.5, 0, 21, true, 720, 2016},
    };
    for (const Case& c : cases) {
        SpatialSettings s{170.0, 40.0, 60.0, 100.0, 1.0, c.haasLeftMs, c.haasRightMs};
        SpatializerStage whole = makeSpatializer(s, c.rate);
        SpatializerStage interpolated = makeSpatializer(s, c.rate);
        EXPECT_EQ(whole.wholeReflectionTaps, c.wholeReflections) << c.rate << " Hz";
        const int n = static_cast<int>(0.4 * c.rate); // 0.2 s after the move: settled to 1e-9
        const std::vector<Stereo> x = stereoNoise(n);
        for (int i = 0; i < n; ++i) {
            if (i == n / 2) s.haasRightMs = c.movedRightMs;
            if (i % 16 == 0) {
                whole.updateCoefficients(spatialPlain(s));
                interpolated.updateCoefficients(spatialPlain(s));
                interpolated.wholeReflectionTaps = false;
                interpolated.haasWholeLeft = interpolated.haasWholeRight = 0;
            }
            const Stereo a = whole.process(x[i]);
            const Stereo b = interpolated.process(x[i]);
            ASSERT_TRUE(test::sameBits(a.left, b.left) && test::sameBits(a.right, b.right))
                << c.rate << " Hz, sample " << i << ": " << a.left << ", " << a.right << " vs " << b.left << ", "
                << b.right;
        }
        EXPECT_EQ(whole.haasWholeLeft, c.wholeLeft) << c.rate << " Hz";
        EXPECT_EQ(whole.haasWholeRight, c.wholeRight) << c.rate << " Hz";
        EXPECT_EQ(whole.haasDelayRight, c.rate * c.movedRightMs * 0.001) << c.rate << " Hz: settled";
    }
}

TEST(Spatializer, ResetClearsEveryBufferAndFilter) {
    const SpatialSettings s{180.0, -30.0, 60.0, 80.0, 1.0, 7.5, 21.0};
    SpatializerStage used = makeSpatializer(s);
    render(used, s, stereoNoise(5000));
    used.reset();
    SpatializerStage fresh = makeSpatializer(s);
    const std::vector<Stereo> in = stereoNoise(5000);
    const std::vector<Stereo> a = render(used, s, in);
    const std::vector<Stereo> b = render(fresh, s, in);
    for (std::size_t n = 0; n < in.size(); ++n) {
        ASSERT_EQ(a[n].left, b[n].left) << n;
        ASSERT_EQ(a[n].right, b[n].right) << n;
    }
}

TEST(Spatializer, ExtremeSettingsStayBoundedAndFinite) {
    const SpatialSettings cases[] = {
        {200.0, 100.0, 100.0, 100.0, 1.0, 30.0, 0.0},
        {200.0, -100.0, 100.0, 100.0, 0.0, 0.0, 30.0},
        {200.0, 0.0, 0.0, 100.0, 1.0, 0.1, 29.9},
    };
    for (double sr : {8000.0, 384000.0}) {
        for (const SpatialSettings& s : cases) {
            SpatializerStage sp = makeSpatializer(s, sr);
            std::vector<Stereo> in = stereoNoise(60000, -1.0);
            for (std::size_t n = 0; n < in.size(); n += 997)
                in[n] = {1.0, -1.0};
            double peak = 0.0;
            for (const Stereo& o : render(sp, s, in)) {
                ASSERT_TRUE(std::isfinite(o.left) && std::isfinite(o.right)) << sr;
                peak = std::max({peak, std::fabs(o.left), std::fabs(o.right)});
            }
            EXPECT_LT(peak, 4.0) << sr << " width " << s.widthPct << " position " << s.positionPct;
        }
    }
}

TEST(Spatializer, ProcessingAndUpdatesDoNotAllocate) {
    const SpatialSettings s{150.0, 30.0, 40.0, 70.0, 1.0, 3.0, 12.0};
    SpatializerStage sp = makeSpatializer(s);
    const ParamValues plain = spatialPlain(s);
    EXPECT_EQ(test::allocationsWhileRunning(sp, plain, {0.5, -0.25}), 0u);
}

} // namespace
} // namespace zorvane
