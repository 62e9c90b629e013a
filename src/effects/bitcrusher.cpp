#include "effects/bitcrusher.h"

namespace zorvane {

// The crusher counts samples, not seconds: nothing depends on the rate.
void BitcrusherStage::prepare(double /*sampleRate*/) { reset(); }

void BitcrusherStage::reset() {
    holdPhase = 1.0;
    heldSample = 0.0;
}

void BitcrusherStage::updateCoefficients(const ParamValues& plain) {
    rateFactor = plain[ParamId::RateReduction];
    holdStep = 1.0 / rateFactor;
    if (bitDepthMemo.changed({plain[ParamId::BitDepth]})) {
        const int bits = static_cast<int>(std::lround(plain[ParamId::BitDepth]));
        levels = std::ldexp(1.0, bits - 1) - 1.0;
    }
    mix = plain[ParamId::CrusherDryWet] * 0.01;
}

} // namespace zorvane
