#include "effects/reverb.h"

#include <algorithm>

namespace zorvane {

namespace {
std::size_t atLeast8(std::size_t n) { return std::max<std::size_t>(n, 8); }
} // namespace

std::size_t ReverbStage::scaledLength(double length44k, int ch, double rate) {
    return static_cast<std::size_t>(std::floor((length44k + kReverbStereoSpread * ch) * rate / kReverbTableRate));
}

// Room for the longest comb (HALL at full size: 2.4 x base) plus the modulation.
// The decimal factors are written as whole-number ratios so whole rates give exact sizes.
std::size_t ReverbStage::combBufferLength(double baseLength, double rate) {
    return atLeast8(static_cast<std::size_t>(std::floor((rate + baseLength * 260.0) / 100.0)) + 4);
}

// 200 ms of pre-delay plus 31 ms of reflection taps, with margin.
std::size_t ReverbStage::preDelayLength(double rate) {
    return atLeast8(static_cast<std::size_t>(std::floor(rate * 26.0 / 100.0)) + 4);
}

bool ReverbStage::prepare(double rate) {
    sampleRate = rate;
    bool allocated = true;
    for (int ch = 0; ch < 2; ++ch) {
        for (std::size_t k = 0; k < 4; ++k) {
            ReverbComb& comb = combs[ch][k];
            comb.baseLength = static_cast<double>(scaledLength(kReverbCombLengths[k], ch, rate));
            comb.length = comb.baseLength;
            comb.feedback = 0.0;
            combFeedback[k][ch] = 0.0;
            comb.wholeLength = 0;
            allocated &= comb.line.allocate(combBufferLength(comb.baseLength, rate));
            comb.lineSize = static_cast<double>(static_cast<std::int64_t>(comb.line.size()));
        }
        for (std::size_t j = 0; j < 4; ++j)
            allocated &= allpasses[ch][j].line.allocate(atLeast8(scaledLength(kReverbAllpassLengths[j], ch, rate)));
    }
    allocated &= preDelayLeft.allocate(preDelayLength(rate));
    allocated &= preDelayRight.allocate(preDelayLength(rate));
    lowCutMemo.forget();
    highCutMemo.forget();
    combMemo.forget();
    wholeCombs = false; // until the next refresh works the lengths and taps out for these lines
    combsInside = false;
    wholePreDelay = 0;
    wholeReflections = false;
    reset();
    return allocated;
}

void ReverbStage::release() {
    for (int ch = 0; ch < 2; ++ch) {
        for (ReverbComb& comb : combs[ch])
            comb.line.release();
        for (ReverbAllpass& ap : allpasses[ch])
            ap.line.release();
    }
    preDelayLeft.release();
    preDelayRight.release();
}

void ReverbStage::clearForRest() {
    const double phase = modPhase;
    reset();
    modPhase = phase;
}

std::size_t ReverbStage::longestLine() const {
    std::size_t n = preDelayLeft.size();
    for (const auto& channel : combs)
        for (const ReverbComb& comb : channel)
            n = std::max(n, comb.line.size());
    for (const auto& channel : allpasses)
        for (const ReverbAllpass& ap : channel)
            n = std::max(n, ap.line.size());
    return n;
}

void ReverbStage::reset() {
    for (auto& channel : combs)
        for (ReverbComb& comb : channel)
            comb.line.clear();
    combStores.fill(Pair{});
    for (auto& channel : allpasses)
        for (ReverbAllpass& ap : channel)
            ap.line.clear();
    preDelayLeft.clear();
    preDelayRight.clear();
    lowCut.reset();
    highCutState = Pair{};
    modPhase = 0.0;
}

void ReverbStage::updateCoefficients(const ParamValues& plain) {
    const double sr = sampleRate;
    model = static_cast<std::int32_t>(std::lround(plain[ParamId::ReverbModel]));
    preDelaySamples = plain[ParamId::ReverbPreDelay] * 0.001 * sr;
    damping = plain[ParamId::ReverbDamping] * 0.0085;
    dampBoth = splat(damping);
    undampedBoth = splat(1.0 - damping);
    diffusion = plain[ParamId::ReverbDiffusion] * 0.01;
    width = plain[ParamId::ReverbStereoWidth] * 0.01;
    earlyReflections = plain[ParamId::ReverbEarlyReflections] * 0.01;
    lowCutHz = plain[ParamId::ReverbLowCut];
    highCutHz = plain[ParamId::ReverbHighCut];

    frontBlend = std::fmin(2.0 * diffusion, 1.0);
    backBlend = model == 0 ? std::fmax(2.0 * diffusion - 1.0, 0.0) : frontBlend;
    const double pd = preDelaySamples;
    reflectionTaps = {pd + 0.007 * sr, pd + 0.019 * sr, pd + 0.031 * sr, pd + 0.009 * sr, pd + 0.016 * sr};
    wholePreDelay = preDelayLeft.wholeDelay(pd);
    wholeReflections = true;
    for (std::size_t t = 0; t < reflectionTaps.size(); ++t) {
        wholeReflectionTaps[t] = preDelayLeft.wholeDelay(reflectionTaps[t]);
        wholeReflections = wholeReflections && wholeReflectionTaps[t] != 0;
    }

    if (lowCutMemo.changed({lowCutHz})) {
        lowCut.setCorner(lowCutHz, sr);
    }
    // Below 20 Hz a low-pass would only remove the tail; 20 Hz is the lowest corner.
    if (highCutMemo.changed({highCutHz})) {
        highCutCoef = OnePoleLowPass::coefficient(std::fmax(highCutHz, 20.0), sr);
        highCutCoefBoth = splat(highCutCoef);
    }

    modDepthSamples = plain[ParamId::ReverbModulationDepth] * 3e-5 * sr;
    modIncrement = plain[ParamId::ReverbModulationRate] / sr;

    // The comb lengths and gains cost an exp each: only a new size, decay or model recomputes them.
    if (combMemo.changed({plain[ParamId::ReverbSize], plain[ParamId::ReverbDecay], plain[ParamId::ReverbModel]}))
        updateCombs(plain[ParamId::ReverbSize] * 0.01, plain[ParamId::ReverbDecay]);
    // The read limits change nothing while every comb length, moved by at most the
    // modulation depth (with room for rounding), lies inside them. NaN fails.
    const double reach = std::fabs(modDepthSamples) * 1.001 + 1e-6;
    combsInside = true;
    for (const auto& channel : combs)
        for (const ReverbComb& comb : channel)
            combsInside = combsInside && comb.length - reach >= 1.0 &&
                          comb.length + reach <= static_cast<double>(comb.line.size()) - 2.0;
}

void ReverbStage::updateCombs(double size, double decay) {
    const double sr = sampleRate;
    const bool autoDecay = decay < 0.005;
    const double sized = 0.9 * size + 0.6;
    double scale = sized;
    switch (static_cast<ReverbModel>(model)) {
    case ReverbModel::Room: scale = autoDecay ? 1.0 : sized; break;
    case ReverbModel::Hall: scale = sized * 1.6; break;
    case ReverbModel::Plate: scale = sized * 0.74; break;
    }

    wholeCombs = true;
    for (int ch = 0; ch < 2; ++ch) {
        for (std::size_t k = 0; k < 4; ++k) {
            ReverbComb& comb = combs[ch][k];
            comb.length = scale * comb.baseLength;
            // An explicit decay sets each comb's gain so that it falls by 60 dB in that
            // time, whatever its own length.
            comb.feedback =
                autoDecay ? 0.29 * size + 0.66
                          : std::fmin(std::exp(std::log(0.001) * comb.length / sr / std::fmax(decay, 0.05)), 0.995);
            comb.wholeLength = comb.line.wholeDelay(comb.length);
            wholeCombs = wholeCombs && comb.wholeLength != 0;
            combFeedback[k][ch] = comb.feedback;
        }
    }
}

} // namespace zorvane
