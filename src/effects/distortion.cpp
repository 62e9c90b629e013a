#include "effects/distortion.h"

namespace zorvane {

void DistortionStage::prepare(double rate) {
    sampleRate = rate;
    reset();
}

void DistortionStage::reset() { toneLowPass.reset(); }

void DistortionStage::updateCoefficients(const ParamValues& plain) {
    drive = std::pow(10.0, plain[ParamId::DistortionDrive] * 0.05);
    toneLowPass.setCorner(plain[ParamId::DistortionTone], sampleRate);
    mix = plain[ParamId::DistortionDryWet] * 0.01;
}

} // namespace zorvane
