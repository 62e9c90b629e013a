#include "effects/building_blocks.h"
#include "engine/prewarp_tan.h"

#include "support/ulps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zorvane {
namespace {

using test::worstUlps;

// Over the whole range the ladder feeds it: densely in [0, 0.7], at every size
// down to the smallest double, and at the largest corner each sample rate can
// ask for (0.42 fs, and 18 kHz where that is lower).
TEST(PrewarpTan, StaysWithinOneUlpOfTheTrueTangentOverTheLaddersRange) {
    std::vector<double> ws;
    for (int i = 1; i <= 700000; ++i)
        ws.push_back(i * 1e-6 + 1e-13 * std::sin(i * 0.7));
    for (double e = -1074.0; e <= -0.52; e += 0.01)
        ws.push_back(std::exp2(e));
    for (const double rate : {8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0}) {
        const double top = std::min(0.42 * rate, 18000.0);
        ws.push_back(kPi * top / (2.0 * rate));
        ws.push_back(kPi * 20.0 / (2.0 * rate));
    }
    for (const double w : ws)
        ASSERT_LE(w, 0.7);
    const auto worst = worstUlps(ws, prewarpTan, [](double w) { return std::tan(static_cast<long double>(w)); });
    EXPECT_LE(worst.ulps, 1.0) << "at w = " << worst.at;
    EXPECT_EQ(prewarpTan(0.0), 0.0);
}

} // namespace
} // namespace zorvane
