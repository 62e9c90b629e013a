#include "effects/effects_chain.h"

#include <algorithm>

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
    // Every line and state is zero now.
    processed = drivenAt = wokenAt = 0;
    loudUntil.fill(0);
    resting = false;
    restedSamples = 0;
    for (AmountRest& r : amountRest)
        r = AmountRest{};
    nextAmountRest = ~std::uint64_t{0};
}

void EffectsChain::rest(std::size_t n, const ParamValues& targets, double smoothingCoef) {
    if (!stageResting(kCrusher))
        for (std::size_t i = 0; i < n; ++i)
            bitcrusher.skipSilentSample();
    if (stageResting(kDelay))
        delay.restFor(n);
    else
        for (std::size_t i = 0; i < n; ++i)
            delay.skipSilentSample();
    if (stageResting(kReverb))
        reverb.restFor(n);
    else
        for (std::size_t i = 0; i < n; ++i)
            reverb.skipSilentSample();
    if (stageResting(kPhaser))
        phaser.restFor(n);
    else
        for (std::size_t i = 0; i < n; ++i)
            phaser.skipSilentSample();
    if (stageResting(kFlanger))
        flanger.restFor(n);
    else
        for (std::size_t i = 0; i < n; ++i)
            flanger.skipSilentSample();
    if (stageResting(kGator))
        gator.restFor(n);
    else
        for (std::size_t i = 0; i < n; ++i)
            gator.skipSilentSample();
    for (std::size_t i = 0; i < n; ++i)
        spatializer.skipSilentSample();
    const bool bypassOn = targets[ParamId::Bypass] >= 0.5;
    const bool monoCheckOn = targets[ParamId::MonoCheck] >= 0.5;
    for (std::size_t i = 0; i < n; ++i)
        output.skipSilentSample(bypassOn, monoCheckOn, smoothingCoef);
    restedSamples += n;
}

std::size_t EffectsChain::longestLine(RestingStage s) const {
    switch (s) {
    case kDelay: return delay.longestLine();
    case kReverb: return reverb.longestLine();
    case kFlanger: return flanger.longestLine();
    case kSpatializer: return spatializer.longestLine();
    default: return 0;
    }
}

void EffectsChain::clearForRest(RestingStage s) {
    switch (s) {
    case kCrusher: bitcrusher.clearForRest(); break;
    case kDistortion: distortion.clearForRest(); break;
    case kDelay: delay.clearForRest(); break;
    case kReverb: reverb.clearForRest(); break;
    case kPhaser: phaser.clearForRest(); break;
    case kFlanger: flanger.clearForRest(); break;
    case kCompressor: compressor.clearForRest(); break;
    case kGator: break; // its clock and level move on while it rests
    case kSpatializer: spatializer.clearForRest(); break;
    case kRestingStages: break;
    }
}

void EffectsChain::wakeFromRest(RestingStage s) {
    if (s == kPhaser) phaser.wakeFromRest();
}

void EffectsChain::noteAmount(RestingStage s, bool atZero) {
    AmountRest& r = amountRest[s];
    atZero = atZero && restAtZeroAmount;
    if (atZero && !r.atZero) {
        r.zeroSince = now();
        nextAmountRest = std::min(nextAmountRest, r.zeroSince + longestLine(s));
    }
    r.atZero = atZero;
    if (!atZero && r.resting) {
        r.resting = false;
        wakeFromRest(s);
    }
}

void EffectsChain::settleAmounts() {
    const std::uint64_t t = now();
    nextAmountRest = ~std::uint64_t{0};
    for (std::size_t i = 0; i < kRestingStages; ++i) {
        AmountRest& r = amountRest[i];
        if (!r.atZero || r.resting) continue;
        const auto s = static_cast<RestingStage>(i);
        const std::uint64_t due = r.zeroSince + longestLine(s);
        if (t >= due) {
            r.resting = true;
            clearForRest(s);
        } else {
            nextAmountRest = std::min(nextAmountRest, due);
        }
    }
}

std::size_t EffectsChain::process(double* voice, std::size_t n, const ParamValues& targets, double smoothingCoef,
                                  double* left, double* right) {
    if (resting) wake();
    if (now() >= nextAmountRest) settleAmounts();
    for (std::size_t i = 0; i < n; ++i)
        if (voice[i] != 0.0) drivenAt = processed + i + 1;
    processed += n;

    double* a = voice;
    if (!stageResting(kCrusher)) bitcrusher.process(a, n);
    if (!stageResting(kDistortion)) distortion.process(a, n);
    for (std::size_t i = 0; i < n; ++i)
        a[i] = preDcBlocker.step(a[i]);
    if (!stageResting(kDelay)) {
        delay.process(a, left, right, n);
    } else {
        delay.restFor(n);
        std::copy(a, a + n, left);
        std::copy(a, a + n, right);
    }

    if (!stageResting(kReverb)) {
        double wetLeft[kMaxSlice];
        double wetRight[kMaxSlice];
        reverb.process(left, right, wetLeft, wetRight, n);
        for (std::size_t i = 0; i < n; ++i) {
            left[i] = wetLeft[i] * reverbMix + reverbDry * left[i];
            right[i] = wetRight[i] * reverbMix + reverbDry * right[i];
        }
    } else {
        reverb.restFor(n);
    }

    if (!stageResting(kPhaser) && !stageResting(kFlanger)) {
        processPhaserAndFlanger(left, right, n);
    } else {
        if (!stageResting(kPhaser))
            phaser.process(left, right, n);
        else
            phaser.restFor(n);
        if (!stageResting(kFlanger))
            flanger.process(left, right, n);
        else
            flanger.restFor(n);
    }
    if (!stageResting(kCompressor)) compressor.process(left, right, n);
    if (!stageResting(kGator))
        gator.process(left, right, n);
    else
        gator.restFor(n);
    if (!stageResting(kSpatializer)) spatializer.process(left, right, n);
    return output.process(left, right, n, targets[ParamId::Bypass] >= 0.5, targets[ParamId::MonoCheck] >= 0.5,
                          smoothingCoef);
}

void EffectsChain::processPhaserAndFlanger(double* left, double* right, std::size_t n) {
    PhaserStage::Running p = phaser.running();
    flanger.processAfter(left, right, n, [&](Pair x) { return phaser.step(x, p); });
    phaser.keep(p);
}

bool EffectsChain::statesSilent() const {
    return bitcrusher.silent() && distortion.silent() && preDcBlocker.silent() && delay.silent() && reverb.silent() &&
           phaser.silent() && flanger.silent() && compressor.silent() && gator.silent() && spatializer.silent() &&
           output.silent();
}

bool EffectsChain::settle() {
    const bool states = statesSilent();
    bool quiet = states;
    std::size_t i = 0;
    forEachLine([&](DelayLine& line) {
        const std::uint64_t n = line.size();
        std::uint64_t& until = loudUntil[i++];
        // What came in at drivenAt may sit in any line until it is written over.
        if (drivenAt != 0) until = std::max(until, drivenAt + n);
        // Otherwise a line takes what the stages make of the chain's states and of
        // what it read: with the states on zero, the samples written since the last
        // look (16 ago, or the wake) show it. Without, it may be taking sound.
        const std::uint64_t since = std::min<std::uint64_t>({16, n, processed - wokenAt});
        if (!states || !line.lastWrittenAreZero(static_cast<std::size_t>(since)))
            until = std::max(until, processed + n);
        quiet = quiet && processed >= until;
    });
    if (!quiet) return false;
    resting = true;
    restedSamples = 0;
    forEachLine([](DelayLine& line) { line.markSilent(); });
    return true;
}

void EffectsChain::wake() {
    forEachLine([&](DelayLine& line) { line.skipSilence(restedSamples); });
    phaser.catchUp();
    processed += restedSamples;
    wokenAt = processed;
    resting = false;
    restedSamples = 0;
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

void EffectsChain::updateCoefficients(const ParamValues& plain, double tempo, const ParamValues& targets) {
    bitcrusher.updateCoefficients(plain);
    distortion.updateCoefficients(plain);
    delay.updateCoefficients(plain, tempo);
    reverb.updateCoefficients(plain);
    reverbMix = plain[ParamId::ReverbDryWet] * 0.01;
    reverbDry = 1.0 - reverbMix;
    phaser.updateCoefficients(plain);
    flanger.updateCoefficients(plain);
    compressor.updateCoefficients(plain);
    gator.updateCoefficients(plain, tempo);
    spatializer.updateCoefficients(plain);
    output.updateCoefficients(plain[ParamId::Output]);

    const auto zero = [&](ParamId id) { return plain[id] == 0.0 && targets[id] == 0.0; };
    noteAmount(kCrusher, zero(ParamId::CrusherDryWet));
    noteAmount(kDistortion, zero(ParamId::DistortionDryWet));
    noteAmount(kDelay, zero(ParamId::DelayDryWet));
    noteAmount(kReverb, zero(ParamId::ReverbDryWet));
    noteAmount(kPhaser, zero(ParamId::PhaserDryWet));
    noteAmount(kFlanger, zero(ParamId::FlangerDryWet));
    noteAmount(kCompressor, zero(ParamId::CompressorDryWet));
    noteAmount(kGator, zero(ParamId::GatorDepth));
    noteAmount(kSpatializer, spatializer.inaudible());
    // A state that rested unchanged may move under new settings (an open
    // low-cut's residue once it closes).
    if (resting && !statesSilent()) wake();
}

} // namespace zorvane
