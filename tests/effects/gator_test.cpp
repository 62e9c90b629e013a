#include "effects/gator.h"
#include "params/param_specs.h"
#include "stage_test_support.h"
#include "support/alloc_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace zorvane {
namespace {

enum Rate { Quarter = 0, Eighth = 1, EighthTriplet = 2, Sixteenth = 3, SixteenthTriplet = 4, ThirtySecond = 5 };
enum Pattern { Pulse = 0, Offbeat = 1, Trance = 2, Broken = 3 };

// Drives the gator the way the engine does: a control update every 16 samples.
struct GatorRig {
    GatorStage gator;
    ParamValues plain = test::plainDefaults();
    double tempo = 120.0;
    std::uint64_t counter = 0;

    explicit GatorRig(int rate, int pattern, double depthPct = 100.0, double gatePct = 50.0, double smoothMs = 0.2,
                      double sr = 48000.0) {
        plain[ParamId::GatorRate] = rate;
        plain[ParamId::GatorPattern] = pattern;
        plain[ParamId::GatorDepth] = depthPct;
        plain[ParamId::GatorGateLength] = gatePct;
        plain[ParamId::GatorSmoothing] = smoothMs;
        gator.prepare(sr);
        gator.reset();
        gator.updateCoefficients(plain, tempo);
    }
    Stereo process(Stereo in) {
        if (counter++ % 16 == 0) gator.updateCoefficients(plain, tempo);
        return gator.process(in);
    }
    // Gate levels of the next n samples.
    std::vector<double> levels(int n) {
        std::vector<double> out;
        for (int i = 0; i < n; ++i) {
            process({1.0, 1.0});
            out.push_back(gator.gateLevel);
        }
        return out;
    }
};

// The stage works its target out only where the position may reach an edge.
// Wherever the clock starts and however it runs, the target at every sample
// must be the one worked out at that sample, and the level glide must be the
// plain recursion on it, bit for bit.
TEST(Gator, TheTargetIsWorkedOutExactlyAtEverySample) {
    struct Case {
        double tempo;
        int rate;
        int pattern;
        double gatePct;
        double anchor;     // host position at each block start, or NaN: a free-running clock
        double tempoLater; // after the first half
    };
    const double edge = 1.0 / 6.0; // a "1/16 T" step
    const Case cases[] = {
        {120.0, Sixteenth, Pulse, 50.0, 0.0, 120.0},
        {123.456, SixteenthTriplet, Trance, 33.3, 7.0 * edge - 3e-11, 91.0}, // within the snapping of an edge
        {1.0, Quarter, Broken, 95.0, -0.25, 1000.0},                         // pre-roll, slowest to fastest
        {1000.0, ThirtySecond, Offbeat, 5.0, 12345.678, 999.9},
        {130.0, EighthTriplet, Pulse, 50.0, 1e8 + 0.1, 130.0}, // far into a song
        {97.0, Eighth, Trance, 71.0, std::nan(""), 140.0},     // stopped: the clock runs freely
    };
    for (const Case& c : cases) {
        GatorStage g;
        ParamValues plain = test::plainDefaults();
        plain[ParamId::GatorRate] = c.rate;
        plain[ParamId::GatorPattern] = c.pattern;
        plain[ParamId::GatorGateLength] = c.gatePct;
        plain[ParamId::GatorSmoothing] = 0.5;
        g.prepare(48000.0);
        g.reset();
        g.updateCoefficients(plain, c.tempo);
        double level = g.gateLevel;
        double hostPosition = c.anchor;
        int flips = 0;
        for (int n = 0; n < 60000; ++n) {
            if (n == 30000) g.updateCoefficients(plain, c.tempoLater);
            if (n % 512 == 0 && !std::isnan(c.anchor)) {
                g.anchorClock(hostPosition);
                hostPosition += 512.0 * (n < 30000 ? c.tempo : c.tempoLater) / (48000.0 * 60.0);
                if (n % (512 * 40) == 512 * 39) hostPosition = c.anchor; // the host loops back
            }
            if (n == 45000 && std::isnan(c.anchor)) g.restartClock(); // a phrase from silence
            const double target = g.targetNow();
            if (n > 0 && target != g.target) ++flips;
            g.process({1.0, 1.0});
            ASSERT_EQ(g.target, target) << "tempo " << c.tempo << " sample " << n;
            level = target + (level - target) * g.edgeCoef;
            if (std::fabs(level - target) < 1e-15) level = target;
            ASSERT_TRUE(test::sameBits(g.gateLevel, level)) << "tempo " << c.tempo << " sample " << n;
        }
        EXPECT_GE(flips, 4) << "tempo " << c.tempo; // the gate did open and close
    }
}

TEST(Gator, SixteenthStepsAtOneTwentyBpmAreSixThousandSamplesHalfOpen) {
    GatorRig rig(Sixteenth, Pulse);
    const std::vector<double> level = rig.levels(6000 * 8 + 1);
    for (int k = 0; k < 8; ++k) {
        const int start = 6000 * k;
        EXPECT_EQ(level[start + 2999], 1.0) << "step " << k << ": open for the first 3000 samples";
        EXPECT_LT(level[start + 3000], 1.0) << "step " << k << ": closes exactly at half the step";
        EXPECT_GT(level[start + 3000], 0.5) << "step " << k << ": smoothed edge";
        EXPECT_EQ(level[start + 5999], 0.0) << "step " << k;
        EXPECT_GT(level[start + 6000], 0.0) << "step " << k << ": the next step opens on time";
    }
}

TEST(Gator, StepLengthFollowsTheRate) {
    struct Case {
        int rate;
        int halfStepSamples; // 120 BPM, 48 kHz: a quarter note is 24000 samples
    };
    for (const Case c : {Case{Quarter, 12000}, Case{Eighth, 6000}, Case{EighthTriplet, 4000}, Case{Sixteenth, 3000},
                         Case{SixteenthTriplet, 2000}, Case{ThirtySecond, 1500}}) {
        GatorRig rig(c.rate, Pulse);
        const std::vector<double> level = rig.levels(4 * c.halfStepSamples + 1);
        EXPECT_EQ(level[c.halfStepSamples - 1], 1.0) << c.rate;
        EXPECT_LT(level[c.halfStepSamples], 1.0) << c.rate;
        EXPECT_EQ(level[2 * c.halfStepSamples - 1], 0.0) << c.rate;
        EXPECT_GT(level[2 * c.halfStepSamples], 0.0) << c.rate;
    }
}

TEST(Gator, PatternsOpenTheirSteps) {
    struct Case {
        int pattern;
        bool open[8];
    };
    const Case cases[] = {
        {Pulse, {true, true, true, true, true, true, true, true}},
        {Offbeat, {false, true, false, true, false, true, false, true}},
        {Trance, {true, false, true, true, true, false, true, true}},
        {Broken, {true, false, true, false, true, true, false, true}},
    };
    for (const Case& c : cases) {
        GatorRig rig(Sixteenth, c.pattern);
        const std::vector<double> level = rig.levels(6000 * 16);
        for (int k = 0; k < 16; ++k) // two bars: the pattern repeats every eight steps
            EXPECT_EQ(level[6000 * k + 1500], c.open[k % 8] ? 1.0 : 0.0) << "pattern " << c.pattern << " step " << k;
    }
}

TEST(Gator, PositionsMapToStepsIncludingPreRollAndNearBoundaries) {
    // "OFFBEAT" at 1/16 with 50 % gate: odd steps are open in their first half.
    struct Case {
        double position; // quarter notes
        bool open;
    };
    const Case cases[] = {
        {0.0, false},                // step 0
        {0.25, true},                // step 1
        {-0.25, true},               // s = -1: step 7 precedes step 0
        {-0.5, false},               // step 6
        {-2.25, true},               // s = -9: still step 7
        {-0.2, true},                // step 7, 20 % into it
        {-0.1, false},               // step 7, 60 % into it
        {0.25 - 1e-12, true},        // within 1e-10 steps of step 1 counts as on it
        {0.375 - 1e-12, false},      // within 1e-10 of the gate end counts as closed
        {0.375 - 1e-6, true},        // clearly before the gate end
        {1e9 - 0.75 + 0.0625, true}, // far into the song: step 5, a quarter into it
    };
    for (const Case& c : cases) {
        GatorRig rig(Sixteenth, Offbeat);
        rig.gator.anchorClock(c.position);
        rig.counter = 1; // the anchor lands between two control updates, as a block start does
        rig.process({1.0, 1.0});
        // The gate starts open; one sample towards a closed target already moves it.
        EXPECT_EQ(rig.gator.gateLevel == 1.0, c.open) << c.position;
        EXPECT_TRUE(rig.gator.positionValid);
    }
}

TEST(Gator, DepthZeroPassesTheInputExactlyWhileTheClockRuns) {
    GatorRig muted(Sixteenth, Broken, 0.0);
    GatorRig live(Sixteenth, Broken, 100.0);
    test::Noise noise(11);
    const auto input = [&](int) {
        const double x = noise.next();
        return Stereo{x, -x};
    };
    const auto raise = [&] { muted.plain[ParamId::GatorDepth] = 100.0; }; // takes effect at the next update
    ASSERT_NO_FATAL_FAILURE(test::expectMutedThenLikeLive(muted, live, 20000, 10000, input, raise));
    EXPECT_EQ(muted.gator.samplesSincePosition, 20000u);
}

TEST(Gator, DepthSetsHowFarAClosedStepCuts) {
    for (double depthPct : {25.0, 50.0, 100.0}) {
        GatorRig rig(Sixteenth, Offbeat, depthPct);
        Stereo out{};
        for (int n = 0; n < 1500; ++n)
            out = rig.process({0.8, -0.4}); // step 0: closed and settled
        const double g = 1.0 - depthPct * 0.01;
        EXPECT_DOUBLE_EQ(out.left, 0.8 * g) << depthPct;
        EXPECT_DOUBLE_EQ(out.right, -0.4 * g) << depthPct;
    }
}

TEST(Gator, SmoothingRoundsTheClosingEdge) {
    struct Case {
        double smoothMs;
        double lo, hi; // level 10 samples (0.21 ms) after the edge
    };
    for (const Case c : {Case{0.2, 0.30, 0.40}, Case{3.0, 0.90, 0.95}, Case{25.0, 0.99, 1.0}}) {
        GatorRig rig(Sixteenth, Pulse, 100.0, 50.0, c.smoothMs);
        const std::vector<double> level = rig.levels(3010);
        EXPECT_GT(level[3009], c.lo) << c.smoothMs;
        EXPECT_LT(level[3009], c.hi) << c.smoothMs;
    }
}

TEST(Gator, TempoChangeKeepsThePositionContinuous) {
    // "OFFBEAT" at 1/4: step 1 opens at one quarter note. Half-way there the tempo halves,
    // so the remaining half quarter takes 24000 samples at 60 BPM.
    GatorRig rig(Quarter, Offbeat, 100.0, 95.0);
    rig.levels(12000);
    const double before = rig.gator.currentPosition();
    EXPECT_NEAR(before, 0.5, 1e-12);
    rig.tempo = 60.0;
    const std::vector<double> level = rig.levels(30000);
    EXPECT_NEAR(rig.gator.songPosition, 0.5, 1e-12) << "rebased at the old rate";
    EXPECT_EQ(level[23999], 0.0); // sample 35999 of the stream
    EXPECT_GT(level[24000], 0.0); // sample 36000: step 1 opens
}

TEST(Gator, RestartBeginsANewPhraseAtStepZero) {
    GatorRig rig(Sixteenth, Broken); // step 0 open, step 1 closed
    const std::vector<double> before = rig.levels(7500);
    EXPECT_EQ(before.back(), 0.0);
    rig.gator.restartClock();
    const std::vector<double> after = rig.levels(3001);
    EXPECT_GT(after[0], 0.0);
    EXPECT_EQ(after[2999], 1.0);
    EXPECT_LT(after[3000], 1.0) << "the restarted step closes 3000 samples after the restart";
}

TEST(Gator, ResetZeroesTheClockButKeepsItsRate) {
    GatorRig rig(Sixteenth, Offbeat);
    rig.gator.anchorClock(3.0);
    rig.levels(500);
    const double rate = rig.gator.quarterNotesPerSample;
    rig.gator.reset();
    EXPECT_EQ(rig.gator.currentPosition(), 0.0);
    EXPECT_EQ(rig.gator.gateLevel, 1.0);
    EXPECT_FALSE(rig.gator.positionValid);
    EXPECT_EQ(rig.gator.quarterNotesPerSample, rate);
}

TEST(Gator, TempoIsClampedAndANanTempoIsIgnored) {
    struct Case {
        double tempo, expectedBpm;
    };
    for (const Case c : {Case{0.25, 1.0}, Case{5000.0, 1000.0}, Case{140.0, 140.0},
                         Case{std::numeric_limits<double>::quiet_NaN(), 120.0}}) {
        GatorRig rig(Sixteenth, Pulse); // prepared at 120 BPM
        rig.gator.updateCoefficients(rig.plain, c.tempo);
        EXPECT_DOUBLE_EQ(rig.gator.quarterNotesPerSample, c.expectedBpm / (48000.0 * 60.0)) << c.tempo;
        EXPECT_TRUE(std::isfinite(rig.gator.currentPosition())) << c.tempo;
    }
}

TEST(Gator, ExtremeSettingsNeverAmplifyOrBreak) {
    for (double sr : {8000.0, 384000.0}) {
        for (double tempo : {1.0, 1000.0}) {
            GatorRig rig(ThirtySecond, Trance, 100.0, 95.0, 0.2, sr);
            rig.tempo = tempo;
            rig.gator.anchorClock(-7.3);
            for (int n = 0; n < 100000; ++n) {
                const Stereo out = rig.process({1.0, -1.0});
                ASSERT_TRUE(out.left >= 0.0 && out.left <= 1.0) << sr << " " << tempo << " " << n;
                ASSERT_EQ(out.right, -out.left);
            }
        }
    }
}

TEST(Gator, ProcessingAndUpdatesDoNotAllocate) {
    GatorRig rig(Sixteenth, Trance);
    test::AllocationScope scope;
    for (int n = 0; n < 1024; ++n)
        rig.process({0.5, -0.5});
    EXPECT_EQ(scope.allocations(), 0u);
}

} // namespace
} // namespace zorvane
