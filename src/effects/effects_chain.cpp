#include "effects/effects_chain.h"

namespace zorvane {

bool EffectsChain::prepare(double rate) {
    sampleRate = rate;
    bitcrusher.prepare(rate);
    distortion.prepare(rate);
    preDcBlocker.setCorner(18.0, rate);
    bool allocated = delay.prepare(rate);
    allocated &= reverb.prepare(rate);
    phaser.prepare(rate);
    allocated &= flanger.prepare(rate);
    compressor.prepare(rate);
    gator.prepare(rate);
    allocated &= spatializer.prepare(rate);
    output.prepare(rate);
    if (!allocated) release();
    return allocated;
}

void EffectsChain::release() {
    delay.release();
    reverb.release();
    flanger.release();
    spatializer.release();
}

void EffectsChain::reset(const ParamValues& targets) {
    bitcrusher.reset();
    distortion.reset();
    preDcBlocker.reset();
    delay.reset();
    reverb.reset();
    phaser.reset();
    flanger.reset();
    compressor.reset();
    gator.reset();
    spatializer.reset();
    output.reset(targets[ParamId::Bypass] >= 0.5, targets[ParamId::MonoCheck] >= 0.5);
}

void EffectsChain::recoverFromFault(const ParamValues& targets) {
    const GatorStage keptGator = gator;
    const double keptDelayTime = delay.timeSamples;
    const double keptBypass = output.bypassGain;
    const double keptMonoCheck = output.monoCheckLevel;
    reset(targets);
    gator = keptGator;
    delay.timeSamples = keptDelayTime;
    output.bypassGain = keptBypass;
    output.monoCheckLevel = keptMonoCheck;
}

void EffectsChain::updateCoefficients(const ParamValues& plain, double tempo) {
    bitcrusher.updateCoefficients(plain);
    distortion.updateCoefficients(plain);
    delay.updateCoefficients(plain, tempo);
    reverb.updateCoefficients(plain);
    reverbMix = plain[ParamId::ReverbDryWet] * 0.01;
    phaser.updateCoefficients(plain);
    flanger.updateCoefficients(plain);
    compressor.updateCoefficients(plain);
    gator.updateCoefficients(plain, tempo);
    spatializer.updateCoefficients(plain);
    output.updateCoefficients(plain[ParamId::Output]);
}

} // namespace zorvane
