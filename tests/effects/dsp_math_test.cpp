#include "effects/dsp_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace zorvane {
namespace {

// Distance in representable doubles; both arguments finite.
std::uint64_t ulpDistance(double a, double b) {
    // Maps the doubles onto a monotonic integer line, -0 and +0 next to each other.
    const auto line = [](double d) {
        const auto i = std::bit_cast<std::int64_t>(d);
        return i < 0 ? std::numeric_limits<std::int64_t>::min() - i : i;
    };
    const std::int64_t ia = line(a), ib = line(b);
    return ia > ib ? static_cast<std::uint64_t>(ia - ib) : static_cast<std::uint64_t>(ib - ia);
}

// A dense linear sweep over the range audio reaches, plus logarithmically spaced
// magnitudes from subnormal to huge, plus the neighbours of every branch point.
std::vector<double> sweepArguments() {
    std::vector<double> xs;
    for (double x = -30.0; x <= 30.0; x += 1.0 / 4096.0)
        xs.push_back(x + 1e-9 * std::sin(x * 977.0));
    for (double e = -1074.0; e <= 1023.0; e += 0.01) {
        xs.push_back(std::exp2(e));
        xs.push_back(-std::exp2(e));
    }
    for (const double edge : {0x1p-28, 0.625, 22.0}) {
        double below = edge, above = edge;
        for (int i = 0; i < 64; ++i) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, 100.0);
            xs.insert(xs.end(), {below, above, -below, -above});
        }
        xs.insert(xs.end(), {edge, -edge});
    }
    return xs;
}

TEST(TanhFast, StaysWithinTwoUlpOfLibmOverTheWholeLine) {
    std::uint64_t worst = 0;
    double worstAt = 0.0;
    for (const double x : sweepArguments()) {
        const std::uint64_t d = ulpDistance(tanhFast(x), std::tanh(x));
        if (d > worst) {
            worst = d;
            worstAt = x;
        }
    }
    EXPECT_LE(worst, 2u) << "at x = " << worstAt;
}

TEST(TanhFast, IsOddAndNeverLeavesTheUnitInterval) {
    for (const double x : sweepArguments()) {
        const double t = tanhFast(x);
        ASSERT_EQ(tanhFast(-x), -t) << x;
        ASSERT_LE(std::fabs(t), 1.0) << x;
        // The output limiter scales tanh by its ceiling and must never pass it.
        ASSERT_LE(std::fabs(0.95 * t), 0.95) << x;
    }
}

TEST(TanhFast, SpecialValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    struct Case {
        double x;
        double expected;
    };
    const Case cases[] = {
        {0.0, 0.0},     {inf, 1.0},     {-inf, -1.0},
        {22.5, 1.0},    {-1e300, -1.0}, {tiny, tiny},
        {-tiny, -tiny}, {1e-20, 1e-20}, {std::numeric_limits<double>::max(), 1.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tanhFast(c.x), c.expected) << c.x;

    EXPECT_TRUE(std::signbit(tanhFast(-0.0)));
    EXPECT_FALSE(std::signbit(tanhFast(0.0)));
    EXPECT_TRUE(std::isnan(tanhFast(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(tanhFast(-std::numeric_limits<double>::quiet_NaN())));
}

} // namespace
} // namespace zorvane
