#include "params/param_specs.h"

#include <algorithm>
#include <cmath>

namespace zorvane {

const std::array<const char*, kUnitCount> kUnitNames{
    "Master",      "Oscillator",  "Acid Filter", "Bitcrusher", "Distortion",
    "Delay",       "Reverb",      "Amp Envelope", "Performance", "Spatializer",
    "Phaser",      "Flanger",     "Compressor",  "Gator",
};

double sanitizeNormalized(double x) {
    if (!std::isfinite(x)) return 0.0;
    return std::clamp(x, 0.0, 1.0);
}

double normalizedToPlain(ParamId id, double normalized) {
    const ParamSpec& s = specOf(id);
    const double a = std::isfinite(normalized) ? std::clamp(normalized, 0.0, 1.0) : 0.0;
    double plain = s.logarithmic ? s.min * std::pow(s.max / s.min, a) : (s.max - s.min) * a + s.min;
    // std::round rounds halves away from zero, which the stepped lists rely on.
    if (s.stepCount != 0) plain = std::round(plain);
    return plain;
}

double plainToNormalized(ParamId id, double plain) {
    const ParamSpec& s = specOf(id);
    // std::clamp would keep a NaN too, but the comparison order matters: do it by hand.
    double p = plain;
    if (p < s.min) p = s.min;
    if (p > s.max) p = s.max;
    const double n = s.logarithmic ? std::log(p / s.min) / std::log(s.max / s.min) : (p - s.min) / (s.max - s.min);
    if (!std::isfinite(n)) return 0.0;
    return std::clamp(n, 0.0, 1.0);
}

const ParamValues& normalizedDefaults() {
    static const ParamValues defaults = [] {
        ParamValues v{};
        for (std::size_t i = 0; i < kParamCount; ++i) v[i] = plainToNormalized(paramAt(i), kParamSpecs[i].defaultValue);
        return v;
    }();
    return defaults;
}

} // namespace zorvane
