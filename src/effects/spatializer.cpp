#include "effects/spatializer.h"

#include <algorithm>

namespace zorvane {

bool SpatializerStage::prepare(double rate) {
    sampleRate = rate;
    bool allocated = decorrelatorA.allocate(static_cast<std::size_t>(rate * 0.0071) + 1);
    allocated &= decorrelatorB.allocate(static_cast<std::size_t>(rate * 0.0113) + 1);
    // Room for the longest Haas delay (30 ms) plus the interpolation margin.
    const std::size_t haasLength = static_cast<std::size_t>(std::ceil(rate * 0.03)) + 4;
    allocated &= haasLeft.allocate(haasLength);
    allocated &= haasRight.allocate(haasLength);
    allocated &= reflections.allocate(static_cast<std::size_t>(rate * 0.07) + 8);
    for (OnePoleHighPassPair& hp : crossover)
        hp.setCorner(180.0, rate);
    tapEarly = 0.014 * rate;
    tapMiddle = 0.027 * rate;
    tapLate = 0.043 * rate;
    wholeTaps = {reflections.wholeDelay(tapEarly), reflections.wholeDelay(tapMiddle), reflections.wholeDelay(tapLate)};
    wholeReflectionTaps = wholeTaps[0] != 0 && wholeTaps[1] != 0 && wholeTaps[2] != 0;
    haasWholeLeft = haasWholeRight = 0; // until the next refresh works the targets out for these lines
    smoothing = 1.0 - std::exp(-1.0 / (0.005 * rate));
    depthMemo.forget();
    return allocated;
}

void SpatializerStage::release() {
    decorrelatorA.release();
    decorrelatorB.release();
    haasLeft.release();
    haasRight.release();
    reflections.release();
}

void SpatializerStage::reset() {
    decorrelatorA.clear();
    decorrelatorB.clear();
    haasLeft.clear();
    haasRight.clear();
    reflections.clear();
    for (OnePoleHighPassPair& hp : crossover)
        hp.reset();
    depthLow = Pair{};
    primed = false; // the next refresh jumps to the targets instead of gliding
}

void SpatializerStage::updateCoefficients(const ParamValues& plain) {
    width = plain[ParamId::SpatialWidth] * 0.01;
    position = plain[ParamId::SpatialPosition] * 0.01;
    depth = plain[ParamId::SpatialDepth] * 0.01;
    depthBoth = splat(depth);
    mix = plain[ParamId::SpatialDryWet] * 0.01;
    neutral = width == 1.0 && position == 0.0 && depth == 0.0;
    modeTarget = std::floor(plain[ParamId::SpatialMode] + 0.5) >= 0.5 ? 1.0 : 0.0;
    haasTargetLeft = sampleRate * std::clamp(plain[ParamId::HaasLeftDelay], 0.0, 30.0) * 0.001;
    haasTargetRight = sampleRate * std::clamp(plain[ParamId::HaasRightDelay], 0.0, 30.0) * 0.001;
    const auto haasWhole = [](const DelayLine& line, double target) {
        return target > 1.0 ? line.wholeDelay(target) : std::size_t{0};
    };
    haasWholeLeft = haasWhole(haasLeft, haasTargetLeft);
    haasWholeRight = haasWhole(haasRight, haasTargetRight);
    if (!primed) {
        haasDelayLeft = haasTargetLeft;
        haasDelayRight = haasTargetRight;
        modeLevel = modeTarget;
        primed = true;
    }
    gliding = offTarget();
    depthHeard = depth > 0.0;
    refreshHeard();
    if (panMemo.changed({position})) {
        // Both directions use the angle of |position|; process() picks the far channel.
        const double theta = (position > 0.0 ? position : -position) * kPi / 2.0;
        panCross = std::sin(theta);
        panNorm = std::sqrt(1.0 + panCross);
        panFar = std::cos(theta);
    }
    if (depthMemo.changed({depth})) {
        depthDry = 1.0 - 0.45 * depth;
        depthNorm = 1.0 + 0.45 * depth;
        depthEarly = 0.32 * depth;
        depthDryBoth = splat(depthDry);
        depthNormBoth = splat(depthNorm);
        const double cornerHz = std::min(0.42 * sampleRate, 18000.0 * std::pow(0.15555555555555556, depth));
        depthCoef = 1.0 - std::exp(-kTwoPi * cornerHz / sampleRate);
        depthCoefBoth = splat(depthCoef);
    }
}

} // namespace zorvane
