#include "effects/building_blocks.h"
#include "support/sine_response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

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

TEST(DelayLine, TapIsTheReadOfAWholeDelay) {
    DelayLine d;
    d.allocate(37);
    // Noise of both signs (no zeros, so a tap of the wrong sample shows) over several
    // wraps, then the tap against the read rule at every write position of one more.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    const auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
    };
    for (int i = 0; i < 100; ++i)
        d.write(next());
    for (int i = 0; i < 37; ++i) {
        for (std::size_t delay = 1; delay <= 35; ++delay) {
            const double read = d.read(static_cast<double>(delay));
            const double tap = d.tap(delay);
            ASSERT_EQ(std::memcmp(&read, &tap, sizeof read), 0) << "delay " << delay << " at w " << d.w;
        }
        d.write(next());
    }
    // The whole length reaches the sample the next write replaces.
    d.write(0.25);
    for (int i = 0; i < 36; ++i)
        d.write(next());
    EXPECT_EQ(d.tap(37), 0.25);
}

TEST(DelayLine, WholeDelayIsTheTapOnlyWhereTheReadRuleLeavesTheDelayAlone) {
    DelayLine d;
    d.allocate(37);
    struct Case {
        double delay;
        std::size_t whole;
    };
    const Case cases[] = {
        {1.0, 1},  {2.0, 2},  {35.0, 35}, // whole, from 1 to N - 2
        {36.0, 0}, {37.0, 0},             // above N - 2 the read is held at N - 2
        {0.0, 0},  {0.5, 0},  {2.5, 0},   {35.000000000000007, 0}, {std::nan(""), 0}, {-3.0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.wholeDelay(c.delay), c.whole) << c.delay;
}

// Skipping silence in a line that holds only zeros must leave it as writing
// the zeros would: the next samples land where they would have, and reads at
// fractional delays round alike (the position w - d depends on w).
TEST(DelayLine, SkippedSilenceIsLikeWrittenSilence) {
    for (const std::uint64_t skip : {1ull, 36ull, 37ull, 38ull, 1000003ull}) {
        DelayLine written, skipped;
        written.allocate(37);
        skipped.allocate(37);
        for (DelayLine* d : {&written, &skipped}) {
            for (int i = 0; i < 50; ++i)
                d->write(0.1 * i - 2.0);
            for (int i = 0; i < 37; ++i) // flushed: only zeros now
                d->write(0.0);
        }
        for (std::uint64_t i = 0; i < skip; ++i)
            written.write(0.0);
        skipped.markSilent();
        skipped.skipSilence(skip);
        ASSERT_EQ(skipped.w, written.w) << skip;
        for (int i = 0; i < 60; ++i) {
            written.write(1.0 / (i + 3));
            skipped.write(1.0 / (i + 3));
            for (const double d : {1.0, 1.37, 7.5, 20.01, 34.999})
                ASSERT_EQ(written.read(d), skipped.read(d)) << "skip " << skip << ", delay " << d;
        }
    }
}

// After a skip, clear() zeroes what was written since, and only that.
TEST(DelayLine, AClearAfterASkipZeroesWhatWasWrittenSinceOnly) {
    DelayLine d;
    d.allocate(40);
    d.skipSilence(30);           // from 30 on
    for (int i = 0; i < 15; ++i) // 30..39, then 0..4: past the end once
        d.write(1.0);
    d.buffer[20] = 7.0; // a sample outside what the line may hold; clear() leaves it
    d.clear();
    for (std::size_t i = 0; i < 40; ++i)
        EXPECT_EQ(d.buffer[i], i == 20 ? 7.0 : 0.0) << i;
    EXPECT_EQ(d.w, 0u);
}

TEST(DelayLine, DelayJustAboveTheWriteIndexStaysInsideTheBuffer) {
    DelayLine d;
    d.allocate(580);
    d.write(0.5);
    // w - d is a hair below zero and rounds to exactly N once wrapped.
    const double v = d.read(std::nextafter(1.0, 2.0));
    EXPECT_NEAR(v, 0.5, 1e-12);
}

// Responses of the two difference equations at e^jw, w = 2 pi f / rate:
//     low-pass   s += (x - s) c        H = c / (1 - (1 - c) e^-jw)
//     high-pass  y = a y + x - xPrev   H = (1 - e^-jw) / (1 - a e^-jw)
// For a corner far below the rate both are the analogue one-pole, 3.01 dB down
// at the corner; the high-pass's top gain 2 / (1 + a) pulls it in first.
TEST(OnePoles, ThreeDbDownAtTheCorner) {
    const struct {
        bool highPass;
        double rate;
        double corner;
    } cases[] = {
        {false, 48000.0, 100.0}, {false, 48000.0, 1000.0}, {false, 44100.0, 700.0}, {false, 96000.0, 2000.0},
        {true, 48000.0, 18.0},   {true, 44100.0, 20.0},    {true, 96000.0, 18.0},   {true, 96000.0, 40.0},
    };
    for (const auto& c : cases) {
        const double w = kTwoPi * c.corner / c.rate;
        const std::complex<double> z = std::polar(1.0, -w); // e^-jw
        std::complex<double> want;
        std::complex<double> got;
        if (c.highPass) {
            OnePoleHighPass hp;
            hp.setCorner(c.corner, c.rate);
            want = (1.0 - z) / (1.0 - std::exp(-w) * z);
            got = test::sineResponse([&](double x) { return hp.step(x); }, c.corner / c.rate,
                                     static_cast<std::size_t>(c.rate), static_cast<std::size_t>(c.rate), 0.5);
        } else {
            OnePoleLowPass lp;
            lp.setCorner(c.corner, c.rate);
            want = (1.0 - std::exp(-w)) / (1.0 - std::exp(-w) * z);
            got = test::sineResponse([&](double x) { return lp.step(x); }, c.corner / c.rate,
                                     static_cast<std::size_t>(c.rate), static_cast<std::size_t>(c.rate), 0.5);
        }
        const char* form = c.highPass ? "high-pass " : "low-pass ";
        EXPECT_LT(std::abs(got - want), 1e-9 * std::abs(want)) << form << c.corner << " Hz at " << c.rate;
        EXPECT_NEAR(test::decibels(got), -3.0103, 0.02) << form << c.corner << " Hz at " << c.rate;
    }
}

TEST(OnePoles, LimitsAndDc) {
    // Corners above 0.42 x rate act as 0.42 x rate, in both forms.
    const double rate = 48000.0;
    EXPECT_EQ(OnePoleLowPass::coefficient(30000.0, rate), OnePoleLowPass::coefficient(0.42 * rate, rate));
    EXPECT_EQ(OnePoleHighPass::coefficient(30000.0, rate), OnePoleHighPass::coefficient(0.42 * rate, rate));
    EXPECT_NE(OnePoleLowPass::coefficient(0.42 * rate, rate), OnePoleLowPass::coefficient(0.41 * rate, rate));
    EXPECT_NE(OnePoleHighPass::coefficient(0.42 * rate, rate), OnePoleHighPass::coefficient(0.41 * rate, rate));

    OnePoleLowPass lp;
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
