#include "effects/gator.h"

#include <algorithm>

namespace zorvane {

namespace {

// Stepped plain values are whole numbers already; the clamp only guards the table index.
std::int32_t tableIndex(double plain, std::size_t tableSize) {
    const double top = static_cast<double>(tableSize - 1);
    if (!(plain > 0.0)) return 0;
    if (plain > top) return static_cast<std::int32_t>(top);
    return static_cast<std::int32_t>(std::floor(plain + 0.5));
}

} // namespace

void GatorStage::prepare(double rate) {
    sampleRate = rate;
    smoothingMemo.forget();
}

void GatorStage::reset() {
    songPosition = 0.0;
    samplesSincePosition = 0;
    targetKnownUntil = 0;
    gateLevel = 1.0; // starts open and settles into the pattern
    positionValid = false;
}

void GatorStage::updateTarget() {
    target = targetNow();
    const double beats = kGatorStepBeats[rateIndex];
    const double s = stepPosition();
    const double n = floorWhole(s);
    const double edge = s - n < gateLength ? n + gateLength : n + 1.0;
    targetFrom = currentPosition();
    const double scale = (std::fabs(songPosition) + std::fabs(targetFrom)) / beats + std::fabs(edge);
    targetBefore = (edge - 1e-9 - 1e-13 * scale) * beats;
    targetKnownUntil = samplesUntil(targetBefore);
}

void GatorStage::updateCoefficients(const ParamValues& plain, double tempo) {
    targetKnownUntil = 0; // the pattern, the gate length or the clock may have moved
    gateLength = plain[ParamId::GatorGateLength] * 0.01;
    if (smoothingMemo.changed({plain[ParamId::GatorSmoothing]})) {
        edgeCoef = timeConstantCoef(plain[ParamId::GatorSmoothing] * 0.001, sampleRate);
        edgePowers[0] = 1.0;
        for (std::size_t k = 1; k < edgePowers.size(); ++k)
            edgePowers[k] = edgePowers[k - 1] * edgeCoef;
    }
    depth = plain[ParamId::GatorDepth] * 0.01;
    undepth = 1.0 - depth;
    gating = depth > 0.0;
    rateIndex = tableIndex(plain[ParamId::GatorRate], kGatorStepBeats.size());
    patternIndex = tableIndex(plain[ParamId::GatorPattern], kGatorPatternBits.size());

    if (std::isnan(tempo)) return;
    const double q = std::clamp(tempo, 1.0, 1000.0) / (sampleRate * 60.0);
    if (q != quarterNotesPerSample) {
        // Rebase at the old rate so the position is continuous across the change.
        songPosition = currentPosition();
        samplesSincePosition = 0;
        quarterNotesPerSample = q;
    }
}

} // namespace zorvane
