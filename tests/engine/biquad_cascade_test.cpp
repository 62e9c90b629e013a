#include "engine/biquad.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace zorvane {
namespace {

// The decimator's sections as the voice designs them, at a rate of its choice.
struct Sections {
    Biquad first, second;
    explicit Sections(double rate) {
        designLowpass(first, 0.42 * rate, 2.0 * rate, 0.5411961);
        designLowpass(second, 0.42 * rate, 2.0 * rate, 1.306563);
    }
};

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Input sequences that reach every part of the step: a ringing square, values
// around the snapping threshold (states that snap to 0 and states just above
// it), signed zeros, and a run of silence after sound so the states decay
// through the threshold.
std::vector<double> square(int n) {
    std::vector<double> x;
    for (int i = 0; i < n; ++i)
        x.push_back((i / 7) % 2 ? 0.8 : -0.8);
    return x;
}
std::vector<double> nearThreshold(int n) {
    std::vector<double> x;
    for (int i = 0; i < n; ++i)
        x.push_back((i % 3 == 0 ? -1.0 : 1.0) * std::ldexp(1e-24, (i % 9) - 4));
    return x;
}
std::vector<double> soundThenSilence(int n) {
    std::vector<double> x;
    for (int i = 0; i < n; ++i)
        x.push_back(i < n / 8 ? std::sin(0.37 * i) : (i % 2 ? 0.0 : -0.0));
    return x;
}

// The cascade gives the plain two-section cascade's output, bit for bit, for
// every second input, with the states cleared now and then as a fault would.
TEST(BiquadCascade, GivesThePlainCascadesOutputBitForBit) {
    const struct {
        const char* name;
        double rate;
        std::vector<double> input;
    } cases[] = {
        {"square at 48 kHz", 48000.0, square(4000)},
        {"square at 96 kHz", 96000.0, square(4000)},
        {"near the snapping threshold", 44100.0, nearThreshold(4000)},
        {"sound, then silence", 8000.0, soundThenSilence(200000)},
    };
    for (const auto& c : cases) {
        Sections plain(c.rate);
        BiquadCascade cascade;
        cascade.setSections(plain.first, plain.second);
        for (std::size_t i = 0; i + 1 < c.input.size(); i += 2) {
            if (i % 1000 == 500) {
                plain.first.clearState();
                plain.second.clearState();
                cascade.clearState();
            }
            plain.second.step(plain.first.step(c.input[i]));
            const double expected = plain.second.step(plain.first.step(c.input[i + 1]));
            const double got = cascade.run(c.input[i], c.input[i + 1]);
            ASSERT_EQ(bits(got), bits(expected)) << c.name << " at input " << i;
        }
        // The silent case decays through the threshold to exact zeros.
        if (c.input.size() > 100000) {
            EXPECT_EQ(cascade.run(0.0, 0.0), 0.0) << c.name;
        }
    }
}

// Undesigned, it passes its input as a fresh Biquad does; a NaN input comes out
// as NaN, and a clear brings the cascade back to silence.
TEST(BiquadCascade, PassesInputUndesignedAndRecoversFromNanWhenCleared) {
    BiquadCascade fresh;
    EXPECT_EQ(fresh.run(0.1, 0.3), 0.3);
    EXPECT_EQ(fresh.run(-0.2, 0.7), 0.7);

    Sections s(48000.0);
    BiquadCascade cascade;
    cascade.setSections(s.first, s.second);
    cascade.run(0.5, 0.5);
    EXPECT_TRUE(std::isnan(cascade.run(std::numeric_limits<double>::quiet_NaN(), 0.5)));
    cascade.clearState();
    EXPECT_EQ(cascade.run(0.0, 0.0), 0.0);
    EXPECT_EQ(cascade.run(0.0, 0.0), 0.0);
}

} // namespace
} // namespace zorvane
