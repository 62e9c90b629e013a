#include "effects/building_blocks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorvane {
namespace {

TEST(DelayLine, ReadsBeforeTheWriteWithInterpolationAndClamping) {
    DelayLine d;
    d.allocate(3);
    EXPECT_EQ(d.size(), 8u); // never below 8
    for (int i = 1; i <= 5; ++i)
        d.write(i);
    EXPECT_EQ(d.read(1.0), 5.0);
    EXPECT_EQ(d.read(2.0), 4.0);
    EXPECT_DOUBLE_EQ(d.read(1.25), 0.75 * 5.0 + 0.25 * 4.0);
    EXPECT_EQ(d.read(0.2), 5.0);           // below 1 reads 1
    EXPECT_EQ(d.read(100.0), d.read(6.0)); // above N - 2 reads N - 2
    d.write(1e-30);
    EXPECT_EQ(d.read(1.0), 0.0); // tiny values are stored as zero
}

TEST(DelayLine, DelayJustAboveTheWriteIndexStaysInsideTheBuffer) {
    DelayLine d;
    d.allocate(580);
    d.write(0.5);
    // w - d is a hair below zero and rounds to exactly N once wrapped.
    const double v = d.read(std::nextafter(1.0, 2.0));
    EXPECT_NEAR(v, 0.5, 1e-12);
}

TEST(OnePoles, CornersAndLimits) {
    OnePoleLowPass lp;
    lp.setCorner(1000.0, 48000.0);
    EXPECT_DOUBLE_EQ(lp.c, 1.0 - std::exp(-kTwoPi * 1000.0 / 48000.0));
    lp.setCorner(30000.0, 48000.0); // limited to 0.42 fs
    EXPECT_DOUBLE_EQ(lp.c, 1.0 - std::exp(-kTwoPi * 0.42));
    double y = 0.0;
    lp.setCorner(100.0, 48000.0);
    for (int i = 0; i < 48000; ++i)
        y = lp.step(1.0);
    EXPECT_NEAR(y, 1.0, 1e-12);

    OnePoleHighPass hp;
    hp.setCorner(18.0, 48000.0);
    for (int i = 0; i < 48000 * 2; ++i)
        y = hp.step(1.0);
    EXPECT_NEAR(y, 0.0, 1e-6);
    OnePoleHighPass open; // a = 1: a 0 Hz corner passes changes unchanged
    EXPECT_EQ(open.step(0.3), 0.3);
    EXPECT_EQ(open.step(0.5), 0.5);
    EXPECT_EQ(snapDenormal(-9e-25), 0.0);
    EXPECT_EQ(snapDenormal(1e-24), 1e-24);
}

} // namespace
} // namespace zorvane
