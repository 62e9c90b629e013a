#pragma once

// Helpers shared by the effect stage tests: parameter values, deterministic test
// signals, and the comparison loops several stages are checked with.

#include "effects/building_blocks.h"
#include "params/param_specs.h"
#include "support/alloc_counter.h"
#include "support/noise.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorvane::test {

// The plain default value of every parameter.
inline ParamValues plainDefaults() {
    ParamValues p{};
    for (std::size_t i = 0; i < kParamCount; ++i)
        p[i] = kParamSpecs[i].defaultValue;
    return p;
}

// `n` frames of noise in [-amplitude, amplitude), left then right drawn in turn.
inline std::vector<Stereo> noiseFrames(std::size_t n, double amplitude, std::uint64_t seed) {
    Noise noise(seed);
    std::vector<Stereo> v(n);
    for (Stereo& x : v) {
        x.left = amplitude * noise.next();
        x.right = amplitude * noise.next();
    }
    return v;
}

// Runs a muted stage and a live one side by side on `samples` frames, frame n being
// `input(n)`. Before sample `raiseAt` the muted stage must return its input bit-exactly;
// at `raiseAt` `raise()` turns its amount up, and from then on it must match the live
// stage bit-exactly (it kept its states running while muted). Stops at the first failure:
// call it inside ASSERT_NO_FATAL_FAILURE.
template <typename Stage, typename Input, typename Raise>
void expectMutedThenLikeLive(Stage& muted, Stage& live, int samples, int raiseAt, Input input, Raise raise) {
    for (int n = 0; n < samples; ++n) {
        if (n == raiseAt) raise();
        const Stereo in = input(n);
        const Stereo a = muted.process(in);
        const Stereo b = live.process(in);
        if (n < raiseAt) {
            ASSERT_EQ(a.left, in.left) << n;
            ASSERT_EQ(a.right, in.right) << n;
        } else {
            ASSERT_EQ(a.left, b.left) << n;
            ASSERT_EQ(a.right, b.right) << n;
        }
    }
}

// The same double in every bit: tells -0 from +0, and a NaN equals itself.
inline bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Feeds both stages the frames `input(n)` for n below `samples` and requires
// bit-identical output, such as a reset stage against a fresh one. Stops at the first
// failure: call it inside ASSERT_NO_FATAL_FAILURE.
template <typename StageA, typename StageB, typename Input>
void expectSameOutput(StageA& a, StageB& b, int samples, Input input) {
    for (int n = 0; n < samples; ++n) {
        const Stereo in = input(n);
        const Stereo x = a.process(in);
        const Stereo y = b.process(in);
        ASSERT_TRUE(sameBits(x.left, y.left)) << n << ": " << x.left << " vs " << y.left;
        ASSERT_TRUE(sameBits(x.right, y.right)) << n << ": " << x.right << " vs " << y.right;
    }
}

// Allocations made while the stage processes 1024 copies of `frame` with a control
// update from `plain` every 16 samples, as the engine runs it.
template <typename Stage> std::size_t allocationsWhileRunning(Stage& stage, const ParamValues& plain, Stereo frame) {
    AllocationScope scope;
    for (int n = 0; n < 1024; ++n) {
        if (n % 16 == 0) stage.updateCoefficients(plain);
        stage.process(frame);
    }
    return scope.allocations();
}

// Over `input`, every output of a mono stage is finite and differs from the dry
// share (1 - mix) x in by at most the full-scale wet share `mix`; no allocation.
template <typename Stage>
void expectWetPartWithinFullScale(Stage& stage, const std::vector<double>& input, double mix) {
    AllocationScope scope;
    for (double in : input) {
        const double y = stage.process(in);
        ASSERT_TRUE(std::isfinite(y));
        ASSERT_LE(std::fabs(y - (1.0 - mix) * in), mix + 1e-12);
    }
    EXPECT_EQ(scope.allocations(), 0u);
}

} // namespace zorvane::test
