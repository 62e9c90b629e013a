#include "params/param_specs.h"

#include <algorithm>
#include <cmath>

namespace zorvane {

const std::array<const char*, kUnitCount> kUnitNames{
    "Master",       "Oscillator",  "Acid Filter", "Bitcrusher", "Distortion", "Delay",      "Reverb",
    "Amp Envelope", "Performance", "Spatializer", "Phaser",     "Flanger",    "Compressor", "Gator",
};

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
        for (std::size_t i = 0; i < kParamCount; ++i)
            v[i] = plainToNormalized(paramAt(i), kParamSpecs[i].defaultValue);
        return v;
    }();
    return defaults;
}

} // namespace zorvane
