#include "effects/allpass_coefficient.h"
#include "effects/building_blocks.h"
#include "effects/pair.h"
#include "support/noise.h"
#include "support/ulps.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zorvane {
namespace {

using test::ulpsFrom;

// (1 - tan pi x) / (1 + tan pi x) = tan(pi (1/4 - x)) in long double, where
// 1/4 - x is exact for every double x in the range (64 bits of mantissa hold
// it) and the tangent is good to some 1e-19.
long double trueCoefficient(double x) {
    const long double pi = 3.141592653589793238462643383279502884L;
    return std::tan(pi * (0.25L - static_cast<long double>(x)));
}

// Corners in turns of the sample rate over the whole range a first-order
// allpass can take, [0, 1/2]: densely, at every size down to the smallest
// double, beside the quarter where the coefficient passes zero, and at the
// phaser's limits (20 Hz and 0.42 sr) at each sample rate.
std::vector<double> corners() {
    std::vector<double> xs;
    for (int i = 0; i < 500000; ++i)
        xs.push_back(i * 1e-6 + 1e-13 * std::sin(i * 0.7));
    for (double e = -1074.0; e <= -1.0; e += 0.01)
        xs.push_back(std::exp2(e));
    double below = 0.25, above = 0.25;
    for (int i = 0; i < 64; ++i) {
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, 1.0);
        xs.insert(xs.end(), {below, above, 0.25 - std::exp2(-3.0 - i * 0.7), 0.25 + std::exp2(-3.0 - i * 0.7)});
    }
    for (const double rate : {8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0})
        xs.insert(xs.end(), {20.0 / rate, 0.42 * rate / rate, 0.42});
    return xs;
}

// From x = 1/8 on, 1/4 - x is exact and only the evaluation errs; below, the
// rounding of 1/4 - x (half an ulp of it, weighed by up to pi/2 through the
// tangent's slope) comes on top.
TEST(AllpassCoefficient, StaysWithinItsBoundOfTheTrueValueOverTheWholeRange) {
    double worst[2] = {}, worstAt[2] = {};
    for (const double x : corners()) {
        ASSERT_GE(x, 0.0);
        ASSERT_LE(x, 0.5);
        const double e = ulpsFrom(allpassCoefficient(x), trueCoefficient(x));
        const int part = x >= 0.125 ? 1 : 0;
        if (e > worst[part]) {
            worst[part] = e;
            worstAt[part] = x;
        }
    }
    EXPECT_LE(worst[0], 2.5) << "at x = " << worstAt[0];
    EXPECT_LE(worst[1], 1.5) << "at x = " << worstAt[1];
    // The ends and the middle are exact: a corner at 0 passes everything
    // (coefficient 1), at a quarter of the rate the coefficient is 0, and at
    // half the rate -1.
    EXPECT_EQ(allpassCoefficient(0.0), 1.0);
    EXPECT_EQ(allpassCoefficient(0.25), 0.0);
    EXPECT_EQ(allpassCoefficient(0.5), -1.0);
}

TEST(AllpassCoefficient, EachLaneOfAPairIsTheScalarValue) {
    Pair table[11];
    for (int i = 0; i < 11; ++i)
        table[i] = splat(kAllpassTan[i]);
    const std::vector<double> xs = corners();
    for (std::size_t i = 0; i < xs.size(); i += 7) {
        const double a = xs[i], b = xs[(i * 13 + 5) % xs.size()];
        const Pair c = allpassCoefficient(Pair{a, b}, table);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(c[0]), std::bit_cast<std::uint64_t>(allpassCoefficient(a))) << a;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(c[1]), std::bit_cast<std::uint64_t>(allpassCoefficient(b))) << b;
    }
}

} // namespace
} // namespace zorvane
