#include "effects/delay.h"
#include "params/param_specs.h"
#include "stage_test_support.h"
#include "support/alloc_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zorvane {
namespace {

using test::noiseSamples;
using test::plainDefaults;

constexpr double kRate = 48000.0;

// A plain echo: free time, no feedback, no cross-feed, filters off, fully wet.
ParamValues cleanEcho(double timeMs) {
    ParamValues p = plainDefaults();
    p[ParamId::DelaySync] = 0;
    p[ParamId::DelayLongSync] = 0;
    p[ParamId::DelayTime] = timeMs;
    p[ParamId::DelayFeedback] = 0;
    p[ParamId::DelayPingPong] = 0;
    p[ParamId::DelayDryWet] = 100;
    p[ParamId::DelayFilters] = 0;
    return p;
}

struct Frames {
    std::vector<double> left;
    std::vector<double> right;
};

// Lets the read position glide from its reset value onto the target (3 s is ~67 time constants).
void settle(DelayStage& d) {
    for (int n = 0; n < static_cast<int>(3.0 * d.sampleRate); ++n)
        d.process(0.0);
}

Frames run(DelayStage& d, const std::vector<double>& input) {
    Frames f;
    for (double a : input) {
        const Stereo s = d.process(a);
        f.left.push_back(s.left);
        f.right.push_back(s.right);
    }
    return f;
}

std::vector<double> impulse(std::size_t n) {
    std::vector<double> v(n, 0.0);
    v[0] = 1.0;
    return v;
}

double energy(const std::vector<double>& v, std::size_t from, std::size_t to) {
    double e = 0.0;
    for (std::size_t i = from; i < to && i < v.size(); ++i)
        e += v[i] * v[i];
    return e;
}

TEST(Delay, LinesHoldEightPointTwoSecondsPlusFourSamples) {
    struct Case {
        double sr;
        std::size_t length;
    };
    const Case cases[] = {{48000.0, 393604}, {44100.0, 361624}, {8000.0, 65604}, {384000.0, 3148804}};
    for (const Case& c : cases) {
        DelayStage d;
        d.prepare(c.sr);
        EXPECT_EQ(d.lineLeft.size(), c.length) << c.sr;
        EXPECT_EQ(d.lineRight.size(), c.length) << c.sr;
    }
}

TEST(Delay, TargetTimeFollowsSyncTempoAndLimits) {
    struct Case {
        double tempo;
        double sync;
        double longSync;
        double timeMs;
        double seconds;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {120, 1, 0, 320, 0.5},                               // 1/4
        {120, 2, 0, 320, 0.25},                              // 1/8
        {120, 3, 0, 320, 0.375},                             // 1/8 D, the default
        {120, 4, 0, 320, 0.125},                             // 1/16
        {120, 5, 0, 320, 0.1875},                            // 1/16 D
        {120, 6, 0, 320, 0.75},                              // 1/4 D
        {120, 7, 0, 320, 1.0 / 6.0},                         // 1/8 T
        {120, 3, 1, 320, 1.0},                               // long sync 1/2 overrides sync
        {120, 0, 2, 40, 1.5},                                // 3/4 overrides free time too
        {120, 1, 3, 320, 2.0},                               // 1/1
        {120, 0, 0, 40, 0.04},                               // FREE: 1920 samples
        {30, 0, 3, 320, 8.0},                                // exactly the limit
        {20, 0, 3, 320, 8.0},                                // tempo counts as 30
        {20, 1, 0, 320, 2.0},        {400, 4, 0, 320, 0.05}, // tempo counts as 300
        {nan, 1, 0, 320, 2.0},                               // an unusable tempo counts as 30
    };
    for (const Case& c : cases) {
        ParamValues p = plainDefaults();
        p[ParamId::DelaySync] = c.sync;
        p[ParamId::DelayLongSync] = c.longSync;
        p[ParamId::DelayTime] = c.timeMs;
        DelayStage d;
        d.prepare(kRate);
        d.updateCoefficients(p, c.tempo);
        EXPECT_NEAR(d.targetSamples, c.seconds * kRate, 1e-9)
            << "tempo " << c.tempo << " sync " << c.sync << " long " << c.longSync;
    }
}

TEST(Delay, EchoArrivesAfterTheSettledDelay) {
    struct Case {
        double tempo;
        double sync;
        double longSync;
        std::size_t samples;
    };
    const Case cases[] = {
        {120, 4, 0, 6000},  // 1/16 at 120 BPM
        {120, 0, 0, 1920},  // 40 ms free
        {30, 0, 3, 384000}, // the 8 s maximum
    };
    for (const Case& c : cases) {
        ParamValues p = cleanEcho(40);
        p[ParamId::DelaySync] = c.sync;
        p[ParamId::DelayLongSync] = c.longSync;
        DelayStage d;
        d.prepare(kRate);
        d.updateCoefficients(p, c.tempo);
        settle(d);
        const Frames f = run(d, impulse(c.samples + 10));
        // The smoothed position stops within ~1e-7 samples of the target (its last step
        // falls below half an ulp), so a sliver of the echo may sit on a neighbour.
        for (const auto* ch : {&f.left, &f.right}) {
            const std::vector<double>& v = *ch;
            EXPECT_GT(v[c.samples], 1.0 - 1e-6) << c.samples;
            EXPECT_NEAR(v[c.samples - 1] + v[c.samples] + v[c.samples + 1], 1.0, 1e-12) << c.samples;
            EXPECT_EQ(energy(v, 0, c.samples - 1) + energy(v, c.samples + 2, v.size()), 0.0) << c.samples;
        }
    }
}

// A settled glide starts again for every new target, however long it rested.
TEST(Delay, TimeGlidesToEveryNewTargetAfterSettling) {
    DelayStage d;
    d.prepare(kRate);
    for (const double ms : {40.0, 100.0, 100.0, 7.5, 2000.0}) {
        const double before = d.timeSamples;
        const double oldTarget = d.targetSamples;
        d.updateCoefficients(cleanEcho(ms), 120);
        ASSERT_EQ(d.targetSamples, ms * 48.0);
        for (int n = 0; n < static_cast<int>(0.045 * kRate); ++n)
            d.process(0.0);
        if (d.targetSamples == oldTarget) {
            EXPECT_EQ(d.timeSamples, before) << ms; // the same target: it stays where it came to rest
        } else {
            EXPECT_NEAR((d.timeSamples - d.targetSamples) / (before - d.targetSamples), std::exp(-1.0), 1e-6) << ms;
        }
        settle(d);
        EXPECT_NEAR(d.timeSamples, d.targetSamples, 1e-6) << ms;
    }
}

TEST(Delay, ResetStartsFrom320MsAndGlidesToTheTarget) {
    DelayStage d;
    d.prepare(kRate);
    d.updateCoefficients(cleanEcho(1000), 120);
    settle(d); // at rest on the target before the reset
    run(d, noiseSamples(2000, 1.0, 1));
    d.reset();
    const double start = 0.32 * kRate;
    EXPECT_EQ(d.timeSamples, start);
    // One time constant (45 ms) later the position has covered 1 - 1/e of the way.
    for (int n = 0; n < static_cast<int>(0.045 * kRate); ++n)
        d.process(0.0);
    EXPECT_NEAR((d.timeSamples - d.targetSamples) / (start - d.targetSamples), std::exp(-1.0), 1e-6);
}

TEST(Delay, FullPingPongStartsLeftAndAlternates) {
    ParamValues p = cleanEcho(100); // 4800 samples
    p[ParamId::DelayPingPong] = 100;
    p[ParamId::DelayFeedback] = 90;
    DelayStage d;
    d.prepare(kRate);
    d.updateCoefficients(p, 120);
    settle(d);
    const std::size_t t = 4800;
    const Frames f = run(d, impulse(5 * t));
    EXPECT_NEAR(f.left[t], 1.0, 1e-9);
    for (std::size_t k = 1; k <= 4; ++k) {
        const auto& active = k % 2 == 1 ? f.left : f.right;
        const auto& silent = k % 2 == 1 ? f.right : f.left;
        EXPECT_GT(energy(active, k * t, (k + 1) * t), 1e-3) << "echo " << k;
        EXPECT_EQ(energy(silent, k * t, (k + 1) * t), 0.0) << "echo " << k;
    }
    EXPECT_EQ(energy(f.left, 0, t) + energy(f.right, 0, t), 0.0);
}

TEST(Delay, WithoutPingPongOrModulationTheEchoesAreCentred) {
    for (double depthMs : {0.0, 5.0}) {
        ParamValues p = cleanEcho(30);
        p[ParamId::DelayFeedback] = 70;
        p[ParamId::DelayModulationDepth] = depthMs;
        p[ParamId::DelayModulationRate] = 2.0;
        DelayStage d;
        d.prepare(kRate);
        d.updateCoefficients(p, 120);
        const Frames f = run(d, noiseSamples(48000, 1.0, 2));
        if (depthMs == 0.0) {
            EXPECT_EQ(f.left, f.right);
        } else {
            EXPECT_NE(f.left, f.right); // the read positions move in opposite directions
        }
    }
}

TEST(Delay, ModulatedEchoesReadEachLineAtItsOwnPosition) {
    // A plain echo while the read positions glide and swing: the left line is read
    // at time + m and the right at time - m, with the one-line read rule (limits,
    // wrap, interpolation). A reference line takes the same input.
    struct Case {
        double timeMs;
        double depthMs;
    };
    const Case cases[] = {
        {320, 4},  // gliding in from 320 ms onto the target
        {40, 15},  // the deepest swing around a short time
        {1500, 9}, // a long time: the read positions cross the lines' wrap
    };
    for (const Case& c : cases) {
        ParamValues p = cleanEcho(c.timeMs);
        p[ParamId::DelayModulationDepth] = c.depthMs;
        p[ParamId::DelayModulationRate] = 5.0;
        DelayStage d;
        d.prepare(kRate);
        d.updateCoefficients(p, 120);
        DelayLine ref;
        ASSERT_TRUE(ref.allocate(d.lineLeft.size()));
        const std::vector<double> x = noiseSamples(2 * d.lineLeft.size() / 5, 1.0, 6);
        for (std::size_t n = 0; n < x.size(); ++n) {
            const Stereo s = d.process(x[n]);
            // The time and phase this sample used.
            const double m = sinTurns(d.modPhase) * d.modDepthSamples;
            ASSERT_TRUE(test::sameBits(s.left, ref.read(d.timeSamples + m))) << c.timeMs << " ms, sample " << n;
            ASSERT_TRUE(test::sameBits(s.right, ref.read(d.timeSamples - m))) << c.timeMs << " ms, sample " << n;
            ref.write(x[n]);
        }
    }
}

TEST(Delay, UnmodulatedReadsInsideTheLimitsSoundLikeTheLimitedRead) {
    // Without modulation the read position is the gliding time, which stays between
    // where it was and its target: with both inside the read limits the stage skips
    // them. A twin made to take the limited read must agree in every bit, through
    // glides up and down, the shortest and the longest times.
    struct Case {
        double rate;
        double fromMs; // "Delay time" before the change
        double toMs;
        double longSync; // 3 ("1/1") at 30 BPM is the 8 s limit
    };
    const Case cases[] = {
        {48000, 320, 40, 0},
        {44100, 40, 1500, 0},
        {8000, 1500, 40, 0},
        {96000, 40, 0, 3},
    };
    for (const Case& c : cases) {
        ParamValues p = cleanEcho(c.fromMs);
        p[ParamId::DelayFeedback] = 50;
        DelayStage inside, limited;
        for (DelayStage* d : {&inside, &limited}) {
            d->prepare(c.rate);
            d->updateCoefficients(p, 30);
        }
        const std::vector<double> x = noiseSamples(static_cast<std::size_t>(1.5 * c.rate), 1.0, 8);
        for (std::size_t n = 0; n < x.size(); ++n) {
            if (n % 16 == 0) {
                if (n == x.size() / 3) {
                    p[ParamId::DelayTime] = c.toMs;
                    p[ParamId::DelayLongSync] = c.longSync;
                }
                inside.updateCoefficients(p, 30);
                limited.updateCoefficients(p, 30);
                ASSERT_TRUE(inside.timeInside) << c.rate << " Hz, sample " << n;
            }
            limited.timeInside = false;
            const Stereo a = inside.process(x[n]);
            const Stereo b = limited.process(x[n]);
            ASSERT_TRUE(test::sameBits(a.left, b.left)) << c.rate << " Hz, sample " << n;
            ASSERT_TRUE(test::sameBits(a.right, b.right)) << c.rate << " Hz, sample " << n;
        }
    }
    // A time outside the limits keeps them.
    DelayStage d;
    d.prepare(kRate);
    d.updateCoefficients(cleanEcho(40), 120);
    ASSERT_TRUE(d.timeInside);
    d.timeSamples = 0.5;
    d.updateCoefficients(cleanEcho(40), 120);
    EXPECT_FALSE(d.timeInside);
    d.timeSamples = std::nan("");
    d.updateCoefficients(cleanEcho(40), 120);
    EXPECT_FALSE(d.timeInside);
}

TEST(Delay, WidthScalesTheSideOfTheEchoes) {
    // With full ping-pong the first echo is (1, 0): mid 0.5, side 0.5.
    struct Case {
        double widthPercent;
        double left;
        double right;
    };
    const Case cases[] = {{0, 0.5, 0.5}, {50, 0.75, 0.25}, {100, 1.0, 0.0}, {200, 1.5, -0.5}};
    for (const Case& c : cases) {
        ParamValues p = cleanEcho(40);
        p[ParamId::DelayPingPong] = 100;
        p[ParamId::DelayStereoWidth] = c.widthPercent;
        DelayStage d;
        d.prepare(kRate);
        d.updateCoefficients(p, 120);
        settle(d);
        const Frames f = run(d, impulse(1921));
        EXPECT_NEAR(f.left[1920], c.left, 1e-9) << c.widthPercent;
        EXPECT_NEAR(f.right[1920], c.right, 1e-9) << c.widthPercent;
    }
}

TEST(Delay, DryWetZeroOutputsTheDryExactlyWhileTheLinesRun) {
    ParamValues p = cleanEcho(40);
    p[ParamId::DelayDryWet] = 0;
    DelayStage d;
    d.prepare(kRate);
    d.updateCoefficients(p, 120);
    settle(d);
    const std::vector<double> x = noiseSamples(3000, 1.0, 3);
    for (double a : x) {
        const Stereo s = d.process(a);
        ASSERT_EQ(s.left, a);
        ASSERT_EQ(s.right, a);
    }
    // Turned fully wet, the next sample is the input of 1920 samples ago.
    p[ParamId::DelayDryWet] = 100;
    d.updateCoefficients(p, 120);
    const Stereo s = d.process(0.0);
    EXPECT_NEAR(s.left, x[3000 - 1920], 1e-9);
    EXPECT_NEAR(s.right, x[3000 - 1920], 1e-9);
}

TEST(Delay, DuckingDividesTheEchoesBySteadyDryLevel) {
    struct Case {
        double duckingPercent;
        double gain;
    };
    const Case cases[] = {{0, 1.0}, {50, 1.0 / 4.0}, {100, 1.0 / 7.0}};
    const std::vector<double> steady(48000, 0.5);
    for (const Case& c : cases) {
        ParamValues p = cleanEcho(40);
        p[ParamId::DelayDucking] = c.duckingPercent;
        DelayStage d;
        d.prepare(kRate);
        d.updateCoefficients(p, 120);
        const Frames f = run(d, steady);
        // The echo of the steady input is 0.5; only the ducking gain is left.
        EXPECT_NEAR(f.left.back() / 0.5, c.gain, 1e-9) << c.duckingPercent;
        EXPECT_NEAR(f.right.back() / 0.5, c.gain, 1e-9) << c.duckingPercent;
        EXPECT_NEAR(d.duckEnvelope, 0.5, 1e-12);
    }
}

TEST(Delay, FiltersOffIgnoreTheCutsButStillDarkenTheRepeats) {
    const std::vector<double> x = noiseSamples(20000, 1.0, 4);
    auto render = [&](double filters, double lowCut, double highCut) {
        ParamValues p = cleanEcho(50);
        p[ParamId::DelayFeedback] = 80;
        p[ParamId::DelayPingPong] = 40;
        p[ParamId::DelayFilters] = filters;
        p[ParamId::DelayLowCut] = lowCut;
        p[ParamId::DelayHighCut] = highCut;
        DelayStage d;
        d.prepare(kRate);
        d.updateCoefficients(p, 120);
        return run(d, x);
    };
    const Frames offA = render(0, 20, 20000);
    const Frames offB = render(0, 1500, 1000);
    EXPECT_EQ(offA.left, offB.left);
    EXPECT_EQ(offA.right, offB.right);
    const Frames onA = render(1, 20, 20000);
    const Frames onB = render(1, 1500, 1000);
    EXPECT_NE(onA.left, onB.left);

    // Second echo of an impulse: the first one (exactly 1) went back through the fixed 0.28 low-pass.
    ParamValues p = cleanEcho(40);
    p[ParamId::DelayFeedback] = 50;
    DelayStage d;
    d.prepare(kRate);
    d.updateCoefficients(p, 120);
    settle(d);
    const Frames f = run(d, impulse(2 * 1920 + 2));
    EXPECT_NEAR(f.left[1920], 1.0, 1e-9);
    EXPECT_NEAR(f.left[3840], 0.5 * std::tanh(0.28), 1e-9);
    EXPECT_NEAR(f.left[3841], 0.5 * std::tanh(0.28 * 0.72), 1e-9);
}

TEST(Delay, FiltersOnShapeTheEchoes) {
    ParamValues p = cleanEcho(40);
    p[ParamId::DelayFilters] = 1;
    p[ParamId::DelayLowCut] = 180;
    p[ParamId::DelayHighCut] = 7000;
    DelayStage d;
    d.prepare(kRate);
    d.updateCoefficients(p, 120);
    settle(d);
    const Frames f = run(d, impulse(1922));
    const double c = 1.0 - std::exp(-kTwoPi * 7000.0 / kRate);
    const double a = std::exp(-kTwoPi * 180.0 / kRate);
    // The low-cut passes the impulse's first sample whole, then swings back by 1 - a.
    EXPECT_NEAR(f.left[1920], c, 1e-9);
    EXPECT_NEAR(f.left[1921], c + ((a - 1.0) - c) * c, 1e-9);
}

TEST(Delay, SaturationLimitsLoudRepeatsToFeedbackOverDrive) {
    // The path is tanh(fb x drive) / drive x feedback: at 0 dB plain tanh, and a loud
    // repeat can never exceed feedback / drive.
    for (double satDb : {0.0, 18.0}) {
        ParamValues p = cleanEcho(40);
        p[ParamId::DelayFeedback] = 50;
        p[ParamId::DelaySaturation] = satDb;
        DelayStage d;
        d.prepare(kRate);
        d.updateCoefficients(p, 120);
        settle(d);
        std::vector<double> loud(3842, 0.0);
        loud[0] = 100.0;
        const Frames f = run(d, loud);
        const double drive = std::pow(10.0, satDb / 20.0);
        EXPECT_NEAR(f.left[3840], std::tanh(28.0 * drive) / drive * 0.5, 1e-9) << satDb;
    }
}

TEST(Delay, ResetRestoresTheFreshStage) {
    ParamValues p = plainDefaults();
    p[ParamId::DelayModulationDepth] = 3;
    p[ParamId::DelayDucking] = 40;
    p[ParamId::DelayFilters] = 1;
    DelayStage used;
    DelayStage fresh;
    used.prepare(kRate);
    fresh.prepare(kRate);
    used.updateCoefficients(p, 140);
    fresh.updateCoefficients(p, 140);
    run(used, noiseSamples(30000, 1.0, 5));
    used.reset();
    const std::vector<double> x = noiseSamples(30000, 1.0, 6);
    const Frames a = run(used, x);
    const Frames b = run(fresh, x);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

TEST(Delay, ExtremeSettingsStayFiniteAndBoundedWithoutAllocating) {
    constexpr double kAmplitude = 4.0;
    for (double sr : {8000.0, 384000.0}) {
        ParamValues p = plainDefaults();
        p[ParamId::DelayFeedback] = 90;
        p[ParamId::DelaySaturation] = 18;
        p[ParamId::DelayPingPong] = 50;
        p[ParamId::DelayStereoWidth] = 200;
        p[ParamId::DelayFilters] = 1;
        p[ParamId::DelayLowCut] = 20;
        p[ParamId::DelayHighCut] = 20000;
        p[ParamId::DelayModulationDepth] = 15;
        p[ParamId::DelayModulationRate] = 5;
        p[ParamId::DelayDucking] = 100;
        p[ParamId::DelayDuckRelease] = 50;
        p[ParamId::DelayDryWet] = 100;
        p[ParamId::DelaySync] = 7;
        DelayStage d;
        d.prepare(sr);
        const std::vector<double> x = noiseSamples(static_cast<std::size_t>(sr), kAmplitude, 7);
        test::Noise tempo(8); // 10 to 400 BPM
        // Line content <= 0.9 + A; the low-cut at most doubles it; width 200 % gives at most
        // twice the larger channel.
        const double bound = 4.0 * (0.9 + kAmplitude);
        test::AllocationScope scope;
        for (std::size_t n = 0; n < x.size(); ++n) {
            if (n % 16 == 0) {
                if (n % 4096 == 0) p[ParamId::DelayLongSync] = static_cast<double>((n / 4096) % 4);
                d.updateCoefficients(p, 205.0 + 195.0 * tempo.next());
            }
            const Stereo s = d.process(x[n]);
            ASSERT_TRUE(std::isfinite(s.left) && std::isfinite(s.right)) << n;
            ASSERT_LE(std::fabs(s.left), bound) << n;
            ASSERT_LE(std::fabs(s.right), bound) << n;
        }
        EXPECT_EQ(scope.allocations(), 0u);
    }
}

} // namespace
} // namespace zorvane
