#include "engine/acid_ladder.h"
#include "support/sine_response.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <numbers>

namespace zorvane {
namespace {

using test::decibels;
using test::sineResponse;

// The ladder as the voice runs it: coefficients from LadderCoefs::make at the
// output rate, two ladderStep calls per output sample (twice the rate inside).
struct Ladder {
    double rate;
    double fc;
    double k;
    double drive = 1.0;
};

// Small enough that the saturator is linear even on the resonant peak at k 3.94,
// where its curvature would otherwise detune the nearly undamped poles.
constexpr double kAmplitude = 1e-6;

// The small-signal response. Each trapezoidal one-pole is the bilinear image, at
// 2 x rate and prewarped at fc, of an analogue pole: H1 = 1 / (1 + j r) with
// r = tan(pi f / 2 rate) / tan(pi fc / 2 rate). With tanh u = u the saturator
// gives u (1 + k G^4) = sqrt(A) (g0 x - k S), g0 = 0.55 (1 + 0.18 k), and the
// stages give y4 = G^4 u + S = H1^4 u, so
//     H = sqrt(A) g0 H1^4 / (1 + k G^4 (1 - sqrt(A)) + sqrt(A) k H1^4).
// At A = 1 the feedback is solved without delay and this is the analogue ladder
// g0 / ((1 + s / wc)^4 + k) itself; drive raises the loop gain towards sqrt(A) k.
std::complex<double> expectedResponse(const Ladder& l, double f) {
    const double g = std::tan(std::numbers::pi * l.fc / (2.0 * l.rate));
    const double r = std::tan(std::numbers::pi * f / (2.0 * l.rate)) / g;
    const double G = g / (1.0 + g), rootA = std::sqrt(l.drive);
    const std::complex<double> h1 = 1.0 / std::complex<double>(1.0, r);
    const std::complex<double> h4 = h1 * h1 * h1 * h1;
    const double g0 = 0.55 * (1.0 + 0.18 * l.k);
    return rootA * g0 * h4 / (1.0 + l.k * G * G * G * G * (1.0 - rootA) + rootA * l.k * h4);
}

// Sub-steps until the start transient has died: the slowest pole of the
// analogue ladder with loop gain K decays at wc (1 - K^(1/4) / sqrt 2). At K = 0
// the four poles coincide and the transient goes as t^3 e^-t: 4e-10 at t = 30.
std::size_t settleSteps(const Ladder& l) {
    const double loopGain = std::sqrt(l.drive) * l.k;
    const double decay = 2.0 * std::numbers::pi * l.fc * (1.0 - std::pow(loopGain, 0.25) / std::numbers::sqrt2);
    return static_cast<std::size_t>(30.0 / decay * 2.0 * l.rate);
}

std::complex<double> measuredResponse(const Ladder& l, double f) {
    const LadderCoefs c = LadderCoefs::make(l.fc, l.rate, l.k, l.drive, std::sqrt(l.drive));
    std::array<double, 4> s{};
    const double seconds = std::max(0.1, 20.0 / f);
    return sineResponse([&](double x) { return ladderStep(s, c, x); }, f / (2.0 * l.rate), settleSteps(l),
                        static_cast<std::size_t>(seconds * 2.0 * l.rate), kAmplitude);
}

double measuredDcGain(const Ladder& l) {
    const LadderCoefs c = LadderCoefs::make(l.fc, l.rate, l.k, l.drive, std::sqrt(l.drive));
    std::array<double, 4> s{};
    double y = 0.0;
    for (std::size_t n = 0, end = settleSteps(l); n < end; ++n)
        y = ladderStep(s, c, kAmplitude);
    return y / kAmplitude;
}

TEST(AcidLadder, SmallSignalResponseMatchesTheLinearModel) {
    const struct {
        double k;
        double drive;
    } settings[] = {{0.0, 1.0}, {2.0, 1.0}, {3.94, 1.0}, {1.0, 7.943}};
    for (double rate : {48000.0, 96000.0})
        for (double fc : {200.0, 1000.0, 10000.0})
            for (const auto& set : settings)
                for (double ratio : {0.25, 0.5, 1.0, 2.0, 4.0}) {
                    const Ladder l{rate, fc, set.k, set.drive};
                    const double f = ratio * fc;
                    if (f > 0.42 * rate) continue; // above what the decimator lets through
                    const std::complex<double> want = expectedResponse(l, f);
                    const std::complex<double> got = measuredResponse(l, f);
                    EXPECT_LT(std::abs(got - want), 1e-6 * std::abs(want))
                        << f << " Hz, corner " << fc << ", k " << set.k << ", drive " << set.drive << " at " << rate
                        << ": got " << got << ", want " << want;
                }
}

TEST(AcidLadder, CornerAtResonanceZeroIsFourPolesThreeDbDown) {
    // At f = fc each pole is 3.01 dB down and 45 degrees behind, so the ladder
    // is 12.04 dB below its DC gain and in opposite phase. The tangent
    // prewarp keeps that true up to the highest corners the voice reaches.
    for (double rate : {48000.0, 96000.0})
        for (double fc : {30.0, 1000.0, 10000.0, 18000.0}) {
            const Ladder l{rate, fc, 0.0};
            const std::complex<double> h = measuredResponse(l, fc);
            const double belowDc = decibels(h) - 20.0 * std::log10(measuredDcGain(l));
            EXPECT_NEAR(belowDc, 4.0 * 20.0 * std::log10(std::numbers::sqrt2 / 2.0), 1e-4) << fc << " Hz at " << rate;
            EXPECT_NEAR(std::fabs(std::arg(h)), std::numbers::pi, 1e-5) << fc << " Hz at " << rate;
        }
}

TEST(AcidLadder, FallsTwentyFourDbPerOctaveAboveTheCorner) {
    // Far above the corner |H| goes as r^-4: 24.08 dB per octave, a little
    // less where (1 + r^2)^2 still counts, a little more near the top of the
    // band, where the bilinear map squeezes the octave.
    for (double rate : {48000.0, 96000.0})
        for (double fc : {100.0, 400.0})
            for (double k : {0.0, 3.94}) {
                const Ladder l{rate, fc, k};
                const double lo = 8.0 * fc, hi = 16.0 * fc;
                const double drop = decibels(measuredResponse(l, lo)) - decibels(measuredResponse(l, hi));
                const double want = decibels(expectedResponse(l, lo)) - decibels(expectedResponse(l, hi));
                EXPECT_NEAR(drop, want, 1e-4) << "corner " << fc << ", k " << k << " at " << rate;
                EXPECT_GT(drop, 23.5) << "corner " << fc << ", k " << k << " at " << rate;
                EXPECT_LT(drop, 24.5) << "corner " << fc << ", k " << k << " at " << rate;
            }
}

// The frequency of the resonant peak. With q = r^2,
//     |(1 + j r)^4 + k|^2 = (1 + q)^4 + 2 k (1 - 6 q + q^2) + k^2,
// least where (1 + q)^3 + k (q - 3) = 0: a root in (0, 1) for every k in (1/3, 4),
// so the peak lies below the corner and moves up to it as k nears 4.
double peakFrequency(const Ladder& l) {
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 100; ++i) {
        const double q = 0.5 * (lo + hi);
        ((1.0 + q) * (1.0 + q) * (1.0 + q) + l.k * (q - 3.0) < 0.0 ? lo : hi) = q;
    }
    const double r = std::sqrt(lo);
    return 2.0 * l.rate / std::numbers::pi * std::atan(r * std::tan(std::numbers::pi * l.fc / (2.0 * l.rate)));
}

TEST(AcidLadder, ResonancePeakNearTheCornerGrowsWithK) {
    for (double rate : {48000.0, 96000.0}) {
        double lastRise = -std::numeric_limits<double>::infinity();
        for (double k : {1.0, 2.0, 3.0, 3.5, 3.94}) {
            const Ladder l{rate, 1000.0, k};
            const double fp = peakFrequency(l);
            const std::complex<double> peak = measuredResponse(l, fp);
            const std::complex<double> want = expectedResponse(l, fp);
            EXPECT_LT(std::abs(peak - want), 1e-6 * std::abs(want)) << "k " << k << " at " << rate;
            // A maximum of the measured response: lower on both sides, a quarter
            // of the resonance's relative damping away.
            const double step = 0.25 * (1.0 - std::pow(k, 0.25) / std::numbers::sqrt2);
            EXPECT_LT(std::abs(measuredResponse(l, fp * (1.0 - step))), std::abs(peak)) << "k " << k << " at " << rate;
            EXPECT_LT(std::abs(measuredResponse(l, fp * (1.0 + step))), std::abs(peak)) << "k " << k << " at " << rate;
            // Its height above the DC gain rises with k (2.3 dB at k 1, 41 dB at 3.94).
            const double rise = decibels(peak) - 20.0 * std::log10(measuredDcGain(l));
            EXPECT_GT(rise, lastRise + 2.0) << "k " << k << " at " << rate;
            lastRise = rise;
        }
    }
}

TEST(AcidLadder, DcGainAtZeroDriveMatchesTheLinearModel) {
    for (double k : {0.0, 1.0, 3.94}) {
        const LadderCoefs c = LadderCoefs::make(1000.0, 48000.0, k, 1.0, 1.0);
        std::array<double, 4> s{};
        const double x = 1e-4; // small: tanh is linear here
        double y = 0.0;
        for (int i = 0; i < 200000; ++i)
            y = ladderStep(s, c, x);
        EXPECT_NEAR(y / x, 0.55 * (1.0 + 0.18 * k) / (1.0 + k), 1e-6) << "k " << k;
    }
}

TEST(AcidLadder, DriveSaturatesButStaysBounded) {
    const LadderCoefs c = LadderCoefs::make(5000.0, 48000.0, 3.94, 7.943, std::sqrt(7.943));
    std::array<double, 4> s{};
    for (int i = 0; i < 48000; ++i) {
        const double y = ladderStep(s, c, i % 100 < 50 ? 10.0 : -10.0);
        ASSERT_TRUE(std::isfinite(y));
        ASSERT_LT(std::fabs(y), 4.0);
    }
}

} // namespace
} // namespace zorvane
