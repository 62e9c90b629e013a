#include "engine/corner_exp2.h"

#include "support/ulps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zorvane {
namespace {

using test::worstUlps;

// Over its whole range, |x| < 1000: densely where the corner lives (0 to 14
// octaves above the cutoff), at and beside every 64th (where the rounding to
// 32nds changes its table entry), and sparsely to the ends.
TEST(CornerExp2, StaysWithinOneUlpOfTheTruePowerOverItsRange) {
    std::vector<double> xs;
    for (int i = -100000; i <= 1400000; ++i)
        xs.push_back(i * 1e-5 + 1e-12 * std::sin(i * 0.37));
    for (int i = -64 * 20; i <= 64 * 20; ++i) {
        const double x = i / 64.0;
        xs.insert(xs.end(), {x, std::nextafter(x, -1e9), std::nextafter(x, 1e9)});
    }
    for (int i = -99900; i <= 99900; ++i)
        xs.push_back(i * 0.01 + 0.003);
    xs.insert(xs.end(), {999.99, -999.99, std::nextafter(1000.0, 0.0), -std::nextafter(1000.0, 0.0), 0.0, -0.0});
    const auto worst = worstUlps(xs, cornerExp2, [](double x) { return std::exp2(static_cast<long double>(x)); });
    EXPECT_LE(worst.ulps, 0.6) << "at x = " << worst.at;
}

// Outside it, the library's answers, infinities and NaN included.
TEST(CornerExp2, LeavesTheEndsToTheLibrary) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const double x : {1000.0, -1000.0, 1023.5, -1074.0, -1080.0, 5000.0, inf, -inf})
        EXPECT_EQ(cornerExp2(x), std::exp2(x)) << x;
    EXPECT_TRUE(std::isnan(cornerExp2(std::numeric_limits<double>::quiet_NaN())));
}

} // namespace
} // namespace zorvane
