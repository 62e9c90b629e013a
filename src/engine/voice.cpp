#include "engine/voice.h"

namespace zorvane {

void Voice::prepare(double rate, double parameterSmoothingCoef) {
    sampleRate = rate;
    ladderRate = 2.0 * rate;
    smoothingCoef = parameterSmoothingCoef;
    cutoffLimit = std::min(0.42 * sampleRate, 18000.0);
    ladderStale = true;
    memo.pitch.forget();
    Biquad first, second;
    designLowpass(first, 0.42 * sampleRate, 2.0 * sampleRate, 0.5411961);
    designLowpass(second, 0.42 * sampleRate, 2.0 * sampleRate, 1.306563);
    decimator.setSections(first, second);
}

void Voice::reset(double ampMode) {
    gate = false;
    targetPitch = currentPitch = 36.0;
    oscPhase = subPhase = classicLevel = filterEnv = accentLevel = adsrAccentLevel = amplitude = 0.0;
    refreshAccentFactors();
    adsrVelocityGain = velocityGain;
    updateLevelFactorGliding();
    ladderState = {};
    decimator.clearState();
    ampEnv.clear();
    ampModeBlend = ampMode;
    asleep = false;
    silentSamples = 0;
}

void Voice::updateCoefficients(const ParamValues& p) {
    const double fs = sampleRate;
    cutoffHz = p[ParamId::Cutoff];
    resonanceK = p[ParamId::Resonance] * 0.0394;
    envOctaves = p[ParamId::Envelope];
    accentAmount = p[ParamId::Accent] * 0.01;
    refreshAccentFactors();
    // The exp/pow formulas run only when their inputs moved (same bits, same result).
    if (memo.decay.changed({fs, p[ParamId::Decay]}))
        decayMultiplier = std::exp(-1.0 / (fs * p[ParamId::Decay] * 0.001));
    if (memo.drive.changed({p[ParamId::FilterDrive]})) {
        driveGain = std::pow(10.0, p[ParamId::FilterDrive] * 0.05);
        driveRoot = std::sqrt(driveGain);
    }
    for (LadderCoefs& l : ladders)
        l.setSettings(resonanceK, driveRoot);
    if (memo.attack.changed({fs})) classicAttackCoef = std::exp(-1.0 / (fs * 0.002));
    if (memo.release.changed({fs, p[ParamId::Release]}))
        classicReleaseCoef = std::exp(-1.0 / (fs * p[ParamId::Release] * 0.001));
    const double glide = p[ParamId::Glide];
    if (memo.glide.changed({fs, glide, p[ParamId::SlideMode]}))
        glideCoef = (glide > 0.1 && p[ParamId::SlideMode] > 0.0) ? std::exp(-1.0 / (glide * fs * 0.001 * 0.333)) : 0.0;
    ampEnv.attackStep = 1.0 / std::max(fs * p[ParamId::AmpAttack] * 0.001, 1.0);
    ampEnv.decayStep = 1.0 / std::max(fs * p[ParamId::AmpDecay] * 0.001, 1.0);
    ampEnv.releaseStep = 1.0 / std::max(fs * p[ParamId::Release] * 0.001, 1.0);
    const double sustain = p[ParamId::AmpSustain] * 0.01;
    ampEnv.sustain = std::isfinite(sustain) ? std::clamp(sustain, 0.0, 1.0) : 0.0;
    pitchOffset = p[ParamId::Octave] * 12.0 + p[ParamId::Transpose];
    waveformIndex = static_cast<std::int32_t>(p[ParamId::Waveform]);
    subLevel = p[ParamId::SubOscillator] * 0.007;
    ladderStale = true; // cutoff, resonance or drive may have moved
}

} // namespace zorvane
