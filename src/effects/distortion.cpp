#include "effects/distortion.h"

namespace zorvane {

void DistortionStage::prepare(double rate) {
    sampleRate = rate;
    toneMemo.forget();
    reset();
}

void DistortionStage::reset() { toneLowPass.reset(); }

void DistortionStage::updateCoefficients(const ParamValues& plain) {
    if (driveMemo.changed({plain[ParamId::DistortionDrive]})) {
        drive = std::pow(10.0, plain[ParamId::DistortionDrive] * 0.05);
        // Above a drive of 2 the level would climb with the gain; the square root
        // keeps loud settings comparable to quiet ones.
        levelCorrection = std::sqrt(std::max(drive * 0.5, 1.0));
    }
    if (toneMemo.changed({plain[ParamId::DistortionTone]}))
        toneLowPass.setCorner(plain[ParamId::DistortionTone], sampleRate);
    mix = plain[ParamId::DistortionDryWet] * 0.01;
}

} // namespace zorvane
