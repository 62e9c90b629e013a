#pragma once

#include "effects/building_blocks.h"
#include "effects/dsp_math.h"
#include "params/param_id.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace zorvane {

// Length of one gate step in quarter notes, indexed by "Gator rate":
// "1/4", "1/8", "1/8 T", "1/16", "1/16 T", "1/32".
inline constexpr std::array<double, 6> kGatorStepBeats{1.0, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125};

// Active steps per "Gator pattern", bit n = step n (0..7):
// "PULSE" all, "OFFBEAT" 1 3 5 7, "TRANCE" 0 2 3 4 6 7, "BROKEN" 0 2 4 5 7.
inline constexpr std::array<std::uint32_t, 4> kGatorPatternBits{255u, 170u, 221u, 181u};

// Tempo-synced eight-step gate; one gain for both channels.
//
// The stage owns the beat clock. The current position in quarter notes is
//   songPosition + samplesSincePosition x quarterNotesPerSample
// and process() advances samplesSincePosition once per rendered sample; that is
// the only place the clock moves. The owner writes the clock like this:
//  - every block, from the host transport: with a valid musical position while
//    playing call anchorClock(projectTimeMusic) (position, counter 0,
//    positionValid true); otherwise call clearPosition(), which leaves the
//    clock running;
//  - on a note-on that finds no note sounding while positionValid is false, call
//    restartClock() so the new phrase starts at step 0 (legato notes do not);
//  - quarterNotesPerSample is never written from outside: updateCoefficients()
//    derives it from the tempo and rebases songPosition so a tempo change never
//    makes the pattern jump.
// reset() zeroes the clock and clears positionValid.
struct GatorStage {
    double sampleRate = 48000.0;
    double songPosition = 0.0;           // clock origin in quarter notes
    double quarterNotesPerSample = 0.0;  // clock rate, kept across reset
    double gateLength = 0.5;             // open fraction of a step, 0.05..0.95
    double edgeCoef = 0.0;               // exp(-1 / (sr x smoothing))
    std::array<double, 17> edgePowers{}; // edgeCoef^k
    double depth = 0.0;                  // 0..1
    double undepth = 1.0;                // 1 - depth, the gain the closed gate leaves
    bool gating = false;                 // depth > 0
    double gateLevel = 1.0;              // smoothed gate, 0..1
    std::uint64_t samplesSincePosition = 0;
    std::int32_t rateIndex = 0;    // into kGatorStepBeats
    std::int32_t patternIndex = 0; // into kGatorPatternBits
    bool positionValid = false;    // the host gave a musical position for this block
    InputMemo<1> smoothingMemo;
    // The gate's target and the clock count up to which it cannot change (see
    // targetAt); 0 = work it out at the next sample. Anything that moves the clock
    // or the pattern other than the sample count sets it back to 0.
    double target = 1.0;
    std::uint64_t targetKnownUntil = 0;
    // The positions (quarter notes) between which the target is that one: from
    // where it was worked out to short of the next edge.
    double targetFrom = 0.0;
    double targetBefore = 0.0;

    void prepare(double rate);
    void reset();
    // `tempo` in beats per minute; clamped to 1..1000, a NaN leaves the clock rate as it is.
    void updateCoefficients(const ParamValues& plain, double tempo);

    // Re-anchors the clock to a host position (quarter notes) at the block start.
    // A host playing on moves the position forward within the stretch where
    // the target is known, which then stays known from there.
    void anchorClock(double position) {
        const bool within = targetKnownUntil != 0 && position >= targetFrom && position < targetBefore;
        songPosition = position;
        samplesSincePosition = 0;
        positionValid = true;
        targetKnownUntil = within ? samplesUntil(targetBefore) : 0;
    }
    // No host position for this block: the clock runs on freely.
    void clearPosition() { positionValid = false; }
    // Starts the pattern again at step 0 from the next sample.
    void restartClock() {
        songPosition = 0.0;
        samplesSincePosition = 0;
        targetKnownUntil = 0;
    }
    double currentPosition() const {
        return static_cast<double>(samplesSincePosition) * quarterNotesPerSample + songPosition;
    }

    // The gate is a gain: it has nothing of its own to hear. A silent sample
    // moves the clock and the level's glide on as any other.
    bool silent() const { return true; }
    void skipSilentSample() { advanceGate(); }
    // At depth 0 nobody hears the gate: the clock moves on by the samples, and
    // the level's glide by as many steps at once (edgeCoef^k, equal to the
    // steps to rounding) for each stretch of one target.
    void restFor(std::size_t samples) {
        while (samples != 0) {
            if (samplesSincePosition >= targetKnownUntil) updateTarget();
            // The target holds for this sample at least, and up to targetKnownUntil.
            const std::uint64_t known = std::max<std::uint64_t>(targetKnownUntil - samplesSincePosition, 1);
            const std::uint64_t k = std::min<std::uint64_t>({samples, known, edgePowers.size() - 1});
            if (gateLevel != target) {
                gateLevel = target + (gateLevel - target) * edgePowers[k];
                if (std::fabs(gateLevel - target) < 1e-15) gateLevel = target;
            }
            samplesSincePosition += k;
            samples -= static_cast<std::size_t>(k);
        }
    }

    // A slice in place.
    void process(double* left, double* right, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            advanceGate();
            if (gating) {
                const double g = depth * gateLevel + undepth;
                left[i] *= g;
                right[i] *= g;
            }
        }
    }
    Stereo process(Stereo in) {
        process(&in.left, &in.right, 1);
        return in;
    }

    void advanceGate() {
        if (samplesSincePosition >= targetKnownUntil) updateTarget();
        // On its target the level stays there: target + 0 x coef.
        if (gateLevel != target) {
            gateLevel = target + (gateLevel - target) * edgeCoef;
            if (std::fabs(gateLevel - target) < 1e-15) gateLevel = target;
        }
        ++samplesSincePosition;
    }

    // The gate's target at the current sample: open when its step is active and
    // the position lies in the first gateLength of the step.
    double targetNow() const {
        const double s = stepPosition();
        const double n = floorWhole(s);
        double f = s - n;
        if (std::fabs(f - gateLength) < 1e-10) f = gateLength;
        // Negative positions (pre-roll) run backwards through the pattern: 7 precedes 0.
        // n is whole; below 2^53 the integer remainder is exactly fmod's (same sign rule).
        int step = std::fabs(n) < 0x1p53 ? static_cast<int>(static_cast<std::int64_t>(n) % 8)
                                         : static_cast<int>(std::fmod(n, 8.0));
        if (step < 0) step += 8;
        const bool active = (kGatorPatternBits[patternIndex] >> step) & 1u;
        return active && gateLength > f ? 1.0 : 0.0;
    }

private:
    // The position in steps; within 1e-10 of a step boundary it counts as on it.
    double stepPosition() const {
        double s = currentPosition() / kGatorStepBeats[rateIndex];
        const double nearest = roundHalfAway(s);
        if (std::fabs(s - nearest) < 1e-10) s = nearest;
        return s;
    }

    // The count, from the current one, below which the position stays short of
    // `position` (with two samples to spare); at least the next sample's.
    std::uint64_t samplesUntil(double position) const {
        const double until = (position - songPosition) / quarterNotesPerSample - 2.0;
        const double now = static_cast<double>(samplesSincePosition);
        // Past 2^52 samples (about three thousand years) the count is not looked ahead of.
        return until > now && until < 0x1p52 ? static_cast<std::uint64_t>(until) : samplesSincePosition + 1;
    }

    // Works the target out now, and how far the clock can run before the
    // position may reach the next point where it can change (the end of the
    // open part of the step, or the next step) - less margins far wider than
    // the position's rounding and the 1e-10 snapping. The position only grows
    // with the count, so until then the target stays what it is.
    void updateTarget();
};

} // namespace zorvane
