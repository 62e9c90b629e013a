#include "presets/morph.h"

#include <algorithm>
#include <cmath>

namespace zorvane {

void applyMorph(ParamValues& v) {
    const double f = std::clamp(v[ParamId::Morph] * 0.01, 0.0, 1.0);
    if (f == 0.0) return;
    const double g = f * f * (3.0 - 2.0 * f); // smooth S-curve: 0.5 stays 0.5

    v[ParamId::Cutoff] = std::min(v[ParamId::Cutoff] * std::exp2(3.5 * g), 14000.0);
    v[ParamId::Resonance] += (100.0 - v[ParamId::Resonance]) * 0.5 * g;
    v[ParamId::Envelope] += (6.0 - v[ParamId::Envelope]) * 0.3 * g;
    v[ParamId::Decay] = std::min(v[ParamId::Decay] * std::exp2(0.65 * g), 2500.0);
    v[ParamId::FilterDrive] += (18.0 - v[ParamId::FilterDrive]) * 0.65 * g;
    v[ParamId::DistortionDrive] += (36.0 - v[ParamId::DistortionDrive]) * 0.5 * g;
    v[ParamId::DistortionDryWet] += (100.0 - v[ParamId::DistortionDryWet]) * 0.55 * g;
    v[ParamId::DistortionTone] += (18000.0 - v[ParamId::DistortionTone]) * 0.35 * g;
}

} // namespace zorvane
