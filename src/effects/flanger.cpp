/*
 * Sizes the two delay lines and turns plain parameters into the values the sample step reads,
 * several of them copied into both lanes. prepare() goes first, since updateCoefficients() divides
 * by the rate it stores.
 */
#include "effects/flanger.h"

#include <cstddef>
#include <cstdint>

namespace zorvane {

bool FlangerStage::prepare(double rate) {
    sampleRate = rate;
    // At 44100 Hz this asks for 529 + 4 = 533 samples, more than the longest delay of 9 ms, about
    // 397.
    const std::size_t length = static_cast<std::size_t>(rate * 0.012) + 4;
    bool allocated = true;
    for (DelayLine& line : lines)
        allocated &= line.allocate(length);
    dcBlock.setCorner(20.0, rate);
    const double n = static_cast<double>(static_cast<std::int64_t>(lines[0].size()));
    lineSize = splat(n);
    lineTop = splat(n - 2.0);
    return allocated;
}

void FlangerStage::release() {
    for (DelayLine& line : lines)
        line.release();
}

void FlangerStage::reset() {
    lfoPhase = 0.0;
    for (DelayLine& line : lines)
        line.clear();
    dcBlock.reset();
}

void FlangerStage::updateCoefficients(const ParamValues& plain) {
    lfoIncrement = plain[ParamId::FlangerRate] / sampleRate;
    depthMs = plain[ParamId::FlangerDepth];
    sweep = splat(depthMs);
    rate = splat(sampleRate);
    feedback = plain[ParamId::FlangerFeedback] * 0.01;
    feedbackBoth = splat(feedback);
    // Takes the size of the feedback, so -0.9 and 0.9 both give 1.45.
    wetNorm = std::fabs(feedback) * 0.5 + 1.0;
    mix = plain[ParamId::FlangerDryWet] * 0.01;
    wetNormBoth = splat(wetNorm);
    mixBoth = splat(mix);
    wet = mix > 0.0;
}

} // namespace zorvane
