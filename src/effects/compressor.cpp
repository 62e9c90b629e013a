#include "effects/compressor.h"

namespace zorvane {

void CompressorStage::prepare(double rate) {
    sampleRate = rate;
    attackMemo.forget();
    releaseMemo.forget();
}

void CompressorStage::reset() { envelope = 0.0; }

void CompressorStage::updateCoefficients(const ParamValues& plain) {
    thresholdDb = plain[ParamId::CompressorThreshold];
    ratio = plain[ParamId::CompressorRatio];
    slope = 1.0 / ratio - 1.0;
    if (attackMemo.changed({plain[ParamId::CompressorAttack]}))
        attackCoef = timeConstantCoef(plain[ParamId::CompressorAttack] * 0.001, sampleRate);
    if (releaseMemo.changed({plain[ParamId::CompressorRelease]}))
        releaseCoef = timeConstantCoef(plain[ParamId::CompressorRelease] * 0.001, sampleRate);
    makeupDb = plain[ParamId::CompressorMakeup];
    mix = plain[ParamId::CompressorDryWet] * 0.01;
}

} // namespace zorvane
