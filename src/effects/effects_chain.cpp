#include "effects/effects_chain.h"

namespace zorvane {

void EffectsChain::prepare(double rate) {
    sampleRate = rate;
    preDcBlocker.setCorner(18.0, rate);
    output.prepare(rate);
}

void EffectsChain::reset(const ParamValues& targets) {
    preDcBlocker.reset();
    output.reset(targets[ParamId::Bypass] >= 0.5, targets[ParamId::MonoCheck] >= 0.5);
}

void EffectsChain::updateCoefficients(const ParamValues& plain, double /*tempo*/) {
    output.updateCoefficients(plain[ParamId::Output]);
    reverbMix = plain[ParamId::ReverbDryWet] * 0.01;
}

} // namespace zorvane
