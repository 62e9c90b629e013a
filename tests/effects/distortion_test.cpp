#include "effects/distortion.h"
#include "params/param_specs.h"
#include "stage_test_support.h"
#include "support/alloc_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zorvane {
namespace {

using test::noiseSamples;
using test::plainDefaults;

ParamValues distortionParams(double driveDb, double toneHz, double mixPercent) {
    ParamValues p = plainDefaults();
    p[ParamId::DistortionDrive] = driveDb;
    p[ParamId::DistortionTone] = toneHz;
    p[ParamId::DistortionDryWet] = mixPercent;
    return p;
}

DistortionStage makeDistortion(double sr, double driveDb, double toneHz, double mixPercent) {
    DistortionStage s;
    s.prepare(sr);
    s.updateCoefficients(distortionParams(driveDb, toneHz, mixPercent));
    return s;
}

TEST(Distortion, LevelCorrectionStartsAboveADriveOfTwo) {
    struct Case {
        double driveDb;
        double correction; // steady output / tanh(y x drive)
    };
    const Case cases[] = {
        {0.0, 1.0},      // drive 1: plain tanh
        {6.0, 1.0},      // drive 1.995, still below 2
        {12.0, 0.70879}, // 1 / sqrt(3.981 / 2)
        {36.0, 0.17804}, // 1 / sqrt(31.548)
    };
    for (const Case& c : cases) {
        for (double y : {0.02, -0.3, 0.9}) {
            DistortionStage s = makeDistortion(48000.0, c.driveDb, 18000.0, 100);
            double out = 0.0;
            // A constant input lets the tone low-pass settle on the shaped value.
            for (int n = 0; n < 2000; ++n)
                out = s.process(y);
            const double drive = std::pow(10.0, c.driveDb / 20.0);
            EXPECT_NEAR(out / std::tanh(y * drive), c.correction, 1e-5) << c.driveDb << " dB, y " << y;
        }
    }
}

TEST(Distortion, ToneCornerIsLimitedToPointFortyTwoOfTheRate) {
    struct Case {
        double sr;
        double toneHz;
        double effectiveHz;
    };
    const Case cases[] = {
        {48000.0, 7000.0, 7000.0}, {32000.0, 18000.0, 13440.0}, {32000.0, 13440.0, 13440.0},
        {8000.0, 600.0, 600.0},    {8000.0, 5000.0, 3360.0},
    };
    for (const Case& c : cases) {
        DistortionStage s = makeDistortion(c.sr, 0.0, c.toneHz, 100);
        const double coef = 1.0 - std::exp(-kTwoPi * c.effectiveHz / c.sr);
        EXPECT_DOUBLE_EQ(s.toneLowPass.c, coef) << c.toneHz << " Hz at " << c.sr;
        // First sample after a reset: the low-pass has moved by one step from 0.
        EXPECT_DOUBLE_EQ(s.process(0.5), coef * std::tanh(0.5));
    }
}

TEST(Distortion, ToneFiltersOnlyTheWetPart) {
    DistortionStage s = makeDistortion(48000.0, 0.0, 1000.0, 50);
    const double c = s.toneLowPass.c;
    const double y = 0.4;
    EXPECT_DOUBLE_EQ(s.process(y), (c * std::tanh(y) - y) * 0.5 + y);
}

TEST(Distortion, DryWetZeroPassesInputExactlyWhileTheToneRuns) {
    DistortionStage s = makeDistortion(48000.0, 24.0, 2000.0, 0);
    for (double x : noiseSamples(500, 2.0, 5))
        ASSERT_EQ(s.process(x), x);
    for (int n = 0; n < 2000; ++n)
        ASSERT_EQ(s.process(0.25), 0.25);

    // The low-pass has settled on the shaped constant while the stage was dry.
    s.updateCoefficients(distortionParams(24.0, 2000.0, 100));
    const double drive = std::pow(10.0, 24.0 / 20.0);
    EXPECT_NEAR(s.process(0.25), std::tanh(0.25 * drive) / std::sqrt(drive * 0.5), 1e-12);
}

TEST(Distortion, ResetRestoresTheFreshStage) {
    DistortionStage used = makeDistortion(44100.0, 30.0, 900.0, 70);
    DistortionStage fresh = makeDistortion(44100.0, 30.0, 900.0, 70);
    for (double x : noiseSamples(1000, 1.0, 8))
        used.process(x);
    used.reset();
    for (double x : noiseSamples(500, 1.0, 9))
        ASSERT_EQ(used.process(x), fresh.process(x));
}

TEST(Distortion, WetPartStaysWithinFullScaleWithoutAllocating) {
    const std::vector<double> x = noiseSamples(20000, 100.0, 12);
    for (double mixPercent : {0.0, 60.0, 100.0}) {
        DistortionStage s = makeDistortion(384000.0, 36.0, 18000.0, mixPercent);
        ASSERT_NO_FATAL_FAILURE(test::expectWetPartWithinFullScale(s, x, mixPercent * 0.01));
    }
}

} // namespace
} // namespace zorvane
