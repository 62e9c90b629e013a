#include "effects/pair.h"
#include "support/noise.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace zorvane {
namespace {

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Values on both sides of every branch point of the functions below, the
// special values, and noise at many sizes.
std::vector<double> laneValues() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::vector<double> v = {0.0,
                             -0.0,
                             inf,
                             -inf,
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN(),
                             1e-300,
                             -4.9e-324};
    for (const double edge : {1e-24, 0x1p-28, 0.25, 0.5, 0.625, 1.0, 22.0, 0x1p51}) {
        double below = edge, above = edge;
        for (int i = 0; i < 4; ++i) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, inf);
            v.insert(v.end(), {edge, -edge, below, -below, above, -above});
        }
    }
    test::Noise noise(7);
    for (double e = -80.0; e <= 60.0; e += 0.5)
        for (int i = 0; i < 8; ++i)
            v.push_back(noise.next() * std::exp2(e));
    return v;
}

// Each lane of each operation against the scalar code, with every value in both
// lanes beside a neighbouring one, so a lane mix-up shows too.
TEST(Pair, EveryOperationIsTheScalarOneInEachLane) {
    const std::vector<double> v = laneValues();
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double a = v[i];
        const double b = v[(i * 7 + 3) % v.size()];
        const Pair x{a, b};
        const Pair snapped = snapDenormal(x);
        const Pair tanh = tanhFast(x);
        const Pair tanhE = tanhExpFast(x);
        const Pair absolute = absPair(x);
        for (int lane = 0; lane < 2; ++lane) {
            const double s = lane == 0 ? a : b;
            ASSERT_TRUE(sameBits(snapped[lane], snapDenormal(s))) << s << " lane " << lane;
            ASSERT_TRUE(sameBits(tanh[lane], tanhFast(s))) << s << " lane " << lane;
            ASSERT_TRUE(sameBits(tanhE[lane], tanhExpFast(s))) << s << " lane " << lane;
            ASSERT_TRUE(sameBits(absolute[lane], std::fabs(s))) << s << " lane " << lane;
        }
        if (std::fabs(a) < 0x1p51 && std::fabs(b) < 0x1p51) {
            const Pair sine = sinTurns(x);
            ASSERT_TRUE(sameBits(sine[0], sinTurns(a))) << a;
            ASSERT_TRUE(sameBits(sine[1], sinTurns(b))) << b;
        }
    }
}

TEST(Pair, HighPassAndReadsAreTheScalarOnesInEachLane) {
    OnePoleHighPass left, right;
    OnePoleHighPassPair both;
    left.setCorner(37.0, 44100.0);
    right.setCorner(37.0, 44100.0);
    both.setCorner(37.0, 44100.0);
    DelayLine lineA, lineB;
    lineA.allocate(53);
    lineB.allocate(53);
    test::Noise noise(11);
    for (int n = 0; n < 500; ++n) {
        const double a = n % 97 == 0 ? 0.0 : noise.next() * (n % 5 == 0 ? 1e-20 : 1.0);
        const double b = n % 89 == 0 ? -0.0 : noise.next();
        const Pair h = both.step(Pair{a, b});
        ASSERT_TRUE(sameBits(h[0], left.step(a))) << n;
        ASSERT_TRUE(sameBits(h[1], right.step(b))) << n;
        lineA.write(a);
        lineB.write(b);
        // Whole, fractional, clamped and NaN delays.
        for (const double d : {0.3, 1.0, 1.5, 17.25, 50.999, 51.0, 80.0, std::nan("")}) {
            const Pair r = readPair(lineA, lineB, d);
            ASSERT_TRUE(sameBits(r[0], lineA.read(d))) << n << " at " << d;
            ASSERT_TRUE(sameBits(r[1], lineB.read(d))) << n << " at " << d;
        }
        // Each lane at its own delay: every delay above beside every other, and
        // the delays whose position lies a hair before the write index (the wrap
        // that rounds up to the end of the line).
        const double w = static_cast<double>(lineA.w);
        const double delays[] = {0.3,
                                 1.0,
                                 1.5,
                                 17.25,
                                 50.999,
                                 51.0,
                                 80.0,
                                 -3.0,
                                 std::nan(""),
                                 std::nextafter(w, 100.0),
                                 std::nextafter(w + 1.0, 100.0),
                                 std::nextafter(w, 0.0)};
        for (const double dl : delays)
            for (const double dr : delays) {
                const Pair r = readPair(lineA, lineB, Pair{dl, dr});
                ASSERT_TRUE(sameBits(r[0], lineA.read(dl))) << n << " at " << dl << " beside " << dr;
                ASSERT_TRUE(sameBits(r[1], lineB.read(dr))) << n << " at " << dr << " beside " << dl;
            }
    }
}

// Over its whole range, |x| <= 1000: a sweep with the half-way points (where
// the whole part rounds to even) and their neighbours, and the lane values.
TEST(Pair, Exp2IsTheScalarOneInEachLane) {
    std::vector<double> xs;
    for (double x = -1000.0; x <= 1000.0; x += 0.1234567)
        xs.push_back(x);
    for (int n = -1000; n < 1000; ++n)
        xs.insert(xs.end(), {n + 0.5, std::nextafter(n + 0.5, 2000.0), std::nextafter(n + 0.5, -2000.0)});
    for (const double x : laneValues())
        if (std::fabs(x) <= 1000.0) xs.push_back(x);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const double a = xs[i], b = xs[(i * 7 + 3) % xs.size()];
        const Pair e = exp2Fast(Pair{a, b});
        ASSERT_TRUE(sameBits(e[0], exp2Fast(a))) << a;
        ASSERT_TRUE(sameBits(e[1], exp2Fast(b))) << b;
    }
}

// minPair and maxPair are `a < b ? a : b` and `a > b ? a : b` in each lane on
// every target, NaNs and signed zeros included: the delay reads rely on a NaN
// delay becoming the limit, never an index.
TEST(Pair, MinAndMaxAreTheScalarComparisonInEachLane) {
    const std::vector<double> v = laneValues();
    for (std::size_t i = 0; i < v.size(); ++i)
        for (const std::size_t j : {i, (i * 7 + 3) % v.size(), (i * 13 + 1) % v.size()}) {
            const double a = v[i], b = v[j];
            const Pair lo = minPair(Pair{a, b}, Pair{b, a});
            const Pair hi = maxPair(Pair{a, b}, Pair{b, a});
            ASSERT_TRUE(sameBits(lo[0], a < b ? a : b)) << a << " " << b;
            ASSERT_TRUE(sameBits(lo[1], b < a ? b : a)) << b << " " << a;
            ASSERT_TRUE(sameBits(hi[0], a > b ? a : b)) << a << " " << b;
            ASSERT_TRUE(sameBits(hi[1], b > a ? b : a)) << b << " " << a;
        }
}

// Storing to one lane leaves the other's bits as they were (a NaN's payload too).
TEST(Pair, StoringToALaneKeepsTheOther) {
    const double payload = std::bit_cast<double>(std::uint64_t{0x7ff8000000000123});
    for (const double keep : {1.5, -0.0, payload}) {
        Pair p{keep, keep};
        p[0] = 2.0;
        EXPECT_EQ(p[0], 2.0);
        EXPECT_TRUE(sameBits(p[1], keep));
        p[1] = -3.0;
        EXPECT_EQ(p[1], -3.0);
        EXPECT_EQ(p[0], 2.0);
        Pair q{keep, keep};
        q[1] = 4.0;
        EXPECT_TRUE(sameBits(q[0], keep));
        EXPECT_EQ(q[1], 4.0);
    }
}

TEST(Pair, AnyLaneSeesEitherLaneOfAComparison) {
    const double nan = std::nan("");
    const struct {
        Pair x;
        bool any;
    } cases[] = {{{0.0, 0.0}, false}, {{1.0, 0.0}, true}, {{0.0, 1.0}, true}, {{2.0, 3.0}, true}, {{nan, -1.0}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(anyLane(c.x > 0.5), c.any) << c.x[0] << ", " << c.x[1];
}

} // namespace
} // namespace zorvane
