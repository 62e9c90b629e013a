#include "effects/bitcrusher.h"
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

BitcrusherStage makeCrusher(double bits, double rate, double mixPercent) {
    ParamValues p = plainDefaults();
    p[ParamId::BitDepth] = bits;
    p[ParamId::RateReduction] = rate;
    p[ParamId::CrusherDryWet] = mixPercent;
    BitcrusherStage s;
    s.prepare(48000.0);
    s.updateCoefficients(p);
    return s;
}

struct GridCase {
    double bits;
    double mixPercent;
    double x;
    double steps; // held value = steps / levels
    double levels;
};

TEST(Bitcrusher, QuantisesToTheBitDepthGridAndBlends) {
    const GridCase cases[] = {
        {3, 100, 0.5, 2, 3}, // 1.5 steps: halves go away from zero
        {3, 100, -0.5, -2, 3},        {3, 100, 0.1, 0, 3},
        {3, 100, 0.9, 3, 3},          {3, 100, 1.7, 3, 3},     // beyond full scale: clipped to +1
        {3, 100, -3.0, -3, 3},        {8, 100, 0.25, 32, 127}, // 31.75 steps
        {16, 100, 0.5, 16384, 32767}, {16, 100, -1.0, -32767, 32767},
        {3, 50, 0.3, 1, 3}, // half of the way from the input to the held value
        {3, 25, -1.2, -3, 3},
    };
    for (const GridCase& c : cases) {
        BitcrusherStage s = makeCrusher(c.bits, 1.0, c.mixPercent);
        EXPECT_EQ(s.levels, c.levels) << "bits " << c.bits;
        const double mix = c.mixPercent * 0.01;
        const double expected = (c.steps / c.levels - c.x) * mix + c.x;
        EXPECT_NEAR(s.process(c.x), expected, 1e-15) << "bits " << c.bits << " x " << c.x << " mix " << c.mixPercent;
    }
}

TEST(Bitcrusher, CapturesFollowTheRateFactorFromTheFirstSampleAfterReset) {
    // Rates as exact fractions num/den: the ideal capture falls on every sample where the
    // count of 1/rate crosses a whole number, and on the first sample after a reset.
    struct RateCase {
        int num;
        int den;
    };
    const RateCase rates[] = {{1, 1}, {4, 1}, {5, 2}, {48, 1}};
    constexpr int kSamples = 2000;
    for (const RateCase& r : rates) {
        const double rate = static_cast<double>(r.num) / r.den;
        BitcrusherStage s = makeCrusher(16, rate, 100);
        std::vector<int> captures;
        double previous = 0.0; // the held value after a reset
        for (int n = 0; n < kSamples; ++n) {
            // A rising ramp makes every capture visible as a step of the output
            // ((h - x) + x differs from h in the last bits, so compare with a margin).
            const double y = s.process(0.0004 * (n + 1));
            if (std::fabs(y - previous) > 1e-9) captures.push_back(n);
            previous = y;
        }
        std::vector<int> expected{0};
        for (int n = 1; n < kSamples; ++n)
            if (((n + 1) * r.den) / r.num > (n * r.den) / r.num) expected.push_back(n);
        EXPECT_EQ(captures, expected) << "rate " << rate;
    }
}

TEST(Bitcrusher, FractionalRateAlternatesTwoAndThreeSampleGaps) {
    BitcrusherStage s = makeCrusher(16, 2.5, 100);
    std::vector<int> captures;
    double previous = 0.0;
    for (int n = 0; n < 1000; ++n) {
        const double y = s.process(0.0004 * (n + 1));
        if (std::fabs(y - previous) > 1e-9) captures.push_back(n);
        previous = y;
    }
    ASSERT_GT(captures.size(), 100u);
    for (std::size_t i = 2; i + 1 < captures.size(); ++i) {
        const int gap = captures[i + 1] - captures[i];
        const int before = captures[i] - captures[i - 1];
        EXPECT_TRUE((gap == 2 && before == 3) || (gap == 3 && before == 2)) << "at capture " << i;
    }
}

TEST(Bitcrusher, DryWetZeroPassesInputExactlyWhileTheHoldRuns) {
    BitcrusherStage s = makeCrusher(3, 4.0, 0);
    const std::vector<double> x = noiseSamples(11, 1.5, 7);
    for (std::size_t n = 0; n < 10; ++n)
        EXPECT_EQ(s.process(x[n]), x[n]) << n;

    // Captures fell on samples 0, 3 and 7; sample 10 holds the value taken at 7.
    ParamValues p = plainDefaults();
    p[ParamId::BitDepth] = 3;
    p[ParamId::RateReduction] = 4.0;
    p[ParamId::CrusherDryWet] = 100;
    s.updateCoefficients(p);
    const double clipped = std::fmax(-1.0, std::fmin(1.0, x[7]));
    EXPECT_DOUBLE_EQ(s.process(x[10]), std::round(3.0 * clipped) / 3.0);
}

TEST(Bitcrusher, ResetRestoresTheFreshStage) {
    BitcrusherStage used = makeCrusher(5, 3.7, 80);
    BitcrusherStage fresh = makeCrusher(5, 3.7, 80);
    for (double x : noiseSamples(1001, 1.0, 3))
        used.process(x);
    used.reset();
    for (double x : noiseSamples(500, 1.0, 4))
        ASSERT_EQ(used.process(x), fresh.process(x));
}

TEST(Bitcrusher, OutputStaysBetweenInputAndFullScaleWithoutAllocating) {
    const std::vector<double> x = noiseSamples(20000, 50.0, 11);
    for (double mixPercent : {0.0, 35.0, 100.0}) {
        BitcrusherStage s = makeCrusher(3, 48.0, mixPercent);
        ASSERT_NO_FATAL_FAILURE(test::expectWetPartWithinFullScale(s, x, mixPercent * 0.01));
    }
}

} // namespace
} // namespace zorvane
