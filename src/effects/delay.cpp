#include "effects/delay.h"

#include <algorithm>

namespace zorvane {

std::size_t DelayStage::lineLength(double rate) {
    // sr x 8.2 written as sr x 82 / 10: the product stays exact for whole rates, so
    // 48000 Hz gets 393600 and not the 393599 that the rounded 8.2 would give.
    const std::size_t n = static_cast<std::size_t>(std::floor(rate * 82.0 / 10.0)) + 4;
    return std::max<std::size_t>(n, 8);
}

bool DelayStage::prepare(double rate) {
    sampleRate = rate;
    const std::size_t n = lineLength(rate);
    bool allocated = lineLeft.allocate(n);
    allocated &= lineRight.allocate(n);
    // Fixed times: only the rate moves them.
    timeSmoothing = 1.0 - std::exp(-1.0 / (rate * 0.045));
    duckAttack = std::exp(-1.0 / (rate * 0.003));
    saturationMemo.forget();
    lowCutMemo.forget();
    highCutMemo.forget();
    duckReleaseMemo.forget();
    reset();
    return allocated;
}

void DelayStage::release() {
    lineLeft.release();
    lineRight.release();
}

void DelayStage::reset() {
    lineLeft.clear();
    lineRight.clear();
    // Start from 320 ms, not the target, so the first echoes after a reset glide in.
    timeSamples = 0.32 * sampleRate;
    timeSettled = false;
    timeInside = false; // until the next update looks (the time may be put back after a reset)
    tone = Pair{};
    lowCut.reset();
    modPhase = 0.0;
    duckEnvelope = 0.0;
}

void DelayStage::clearForRest() {
    lineLeft.clear();
    lineRight.clear();
    tone = Pair{};
    lowCut.reset();
    duckEnvelope = 0.0;
}

double DelayStage::delaySeconds(const ParamValues& plain, double tempo) {
    // Written so that a NaN tempo also lands on 30.
    const double t = tempo > 300.0 ? 300.0 : (tempo >= 30.0 ? tempo : 30.0);
    const long longSync = std::lround(plain[ParamId::DelayLongSync]);
    if (longSync >= 1) return (static_cast<double>(longSync) * 60.0 + 60.0) / t;
    const long sync = std::lround(plain[ParamId::DelaySync]);
    if (sync >= 1) return kDelaySyncBeats[static_cast<std::size_t>(std::min(sync, 7L))] * 60.0 / t;
    return plain[ParamId::DelayTime] * 0.001;
}

void DelayStage::updateCoefficients(const ParamValues& plain, double tempo) {
    const double sr = sampleRate;
    const double target = std::clamp(sr * delaySeconds(plain, tempo), 1.0, kDelayMaxSeconds * sr);
    if (target != targetSamples) timeSettled = false;
    targetSamples = target;
    // Each glide step lands between the time and the target (the step is at most
    // their difference, rounded towards it). NaN fails.
    const double top = static_cast<double>(static_cast<std::int64_t>(lineLeft.size())) - 2.0;
    timeInside = target >= 1.0 && target <= top && timeSamples >= 1.0 && timeSamples <= top;

    feedback = plain[ParamId::DelayFeedback] * 0.01;
    feedbackBoth = splat(feedback);
    mix = plain[ParamId::DelayDryWet] * 0.01;
    dryShare = 1.0 - mix;
    pingPong = plain[ParamId::DelayPingPong] * 0.01;
    fromRight = Pair{pingPong, 1.0 - pingPong};
    fromLeft = Pair{1.0 - pingPong, pingPong};
    width = plain[ParamId::DelayStereoWidth] * 0.01;
    if (saturationMemo.changed({plain[ParamId::DelaySaturation]}))
        saturationDrive = std::pow(10.0, plain[ParamId::DelaySaturation] * 0.05);
    filtersOn = plain[ParamId::DelayFilters] > 0.5;

    if (lowCutMemo.changed({plain[ParamId::DelayLowCut]})) {
        lowCut.setCorner(plain[ParamId::DelayLowCut], sr);
    }
    if (highCutMemo.changed({plain[ParamId::DelayHighCut]}))
        highCutCoef = OnePoleLowPass::coefficient(plain[ParamId::DelayHighCut], sr);

    modDepthSamples = plain[ParamId::DelayModulationDepth] * 0.001 * sr;
    modIncrement = plain[ParamId::DelayModulationRate] / sr;

    ducking = plain[ParamId::DelayDucking] * 0.01;
    if (duckReleaseMemo.changed({plain[ParamId::DelayDuckRelease]}))
        duckRelease = std::exp(-1.0 / (sr * plain[ParamId::DelayDuckRelease] * 0.001));
    toneCoef = splat(filtersOn ? highCutCoef : kPlainToneCoef);
}

} // namespace zorvane
