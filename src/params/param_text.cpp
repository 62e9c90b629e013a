#include "params/param_text.h"

#include "params/decimal_text.h"
#include "params/param_specs.h"

#include <cmath>

namespace zorvane {
namespace {

template <std::size_t N> std::string labelAt(const std::array<const char*, N>& labels, double plain) {
    // Plain values of list parameters are already whole numbers within range.
    const auto i = static_cast<std::size_t>(static_cast<long long>(plain));
    return i < N ? labels[i] : labels[N - 1];
}

bool isFrequencyParam(ParamId id) {
    switch (id) {
    case ParamId::Cutoff:
    case ParamId::DistortionTone:
    case ParamId::DelayLowCut:
    case ParamId::DelayHighCut:
    case ParamId::ReverbLowCut:
    case ParamId::ReverbHighCut: return true;
    default: return false;
    }
}

bool usesOneDecimal(ParamId id) {
    switch (id) {
    case ParamId::Envelope:
    case ParamId::FilterDrive:
    case ParamId::RateReduction:
    case ParamId::DistortionDrive:
    case ParamId::Output:
    case ParamId::PitchBend:
    case ParamId::DelaySaturation:
    case ParamId::DelayModulationDepth:
    case ParamId::ReverbPreDelay:
    case ParamId::ReverbDecay:
    case ParamId::HaasLeftDelay:
    case ParamId::HaasRightDelay:
    case ParamId::FlangerDepth:
    case ParamId::CompressorThreshold:
    case ParamId::CompressorAttack:
    case ParamId::CompressorMakeup:
    case ParamId::GatorSmoothing: return true;
    default: return false;
    }
}

bool usesHertzTwoDecimals(ParamId id) {
    switch (id) {
    case ParamId::DelayModulationRate:
    case ParamId::ReverbModulationRate:
    case ParamId::PhaserRate:
    case ParamId::FlangerRate: return true;
    default: return false;
    }
}

// `prefix`, the value with `decimals` digits after the point, then `suffix`.
std::string fixed(std::string_view prefix, double value, int decimals, std::string_view suffix) {
    std::string text(prefix);
    appendFixed(text, value, decimals);
    text += suffix;
    return text;
}

std::string formatNumeric(ParamId id, double v) {
    const char* units = specOf(id).units;
    if (id == ParamId::Octave) return fixed(v > 0.0 ? "+" : "", v, 0, " oct");
    if (isFrequencyParam(id)) return v >= 1000.0 ? fixed("", v / 1000.0, 2, " kHz") : fixed("", v, 0, " Hz");
    if (usesHertzTwoDecimals(id)) return fixed("", v, 2, " Hz");
    if (id == ParamId::CompressorRatio) return fixed("", v, 1, ":1");
    if (usesOneDecimal(id)) return fixed("", v, 1, " ") + units;
    return fixed("", v, 0, " ") + units;
}

} // namespace

std::string formatParamValue(ParamId id, double x) {
    x = sanitizeNormalized(x); // a NaN shows what the engine plays: the value at 0
    const double v = normalizedToPlain(id, x);
    switch (id) {
    case ParamId::GatorRate: return labelAt(kGatorRateLabels, v);
    case ParamId::GatorPattern: return labelAt(kGatorPatternLabels, v);
    case ParamId::Waveform: return labelAt(kWaveformLabels, v);
    case ParamId::DelayLongSync: return labelAt(kDelayLongSyncLabels, v);
    case ParamId::ReverbModel: return labelAt(kReverbModelLabels, v);
    case ParamId::SlideMode: return labelAt(kSlideModeLabels, v);
    case ParamId::DelaySync: return labelAt(kDelaySyncLabels, v);
    case ParamId::SpatialMode: return x < 0.5 ? "M/S SAFE" : "HAAS";
    case ParamId::MonoCheck: return x < 0.5 ? "MONO CHECK: OFF" : "MONO CHECK: ON";
    case ParamId::DelayFilters: return x < 0.5 ? "FILTERS OFF" : "FILTERS ON";
    case ParamId::AmpEnvelopeMode: return x < 0.5 ? "CLASSIC" : "ADSR";
    case ParamId::SpatialPosition:
        if (std::fabs(v) < 0.5) return "CENTER";
        return fixed("", std::fabs(v), 0, v < 0.0 ? "% L" : "% R");
    case ParamId::ReverbDecay:
        if (v < 0.005) return "AUTO";
        break;
    case ParamId::ReverbLowCut:
    case ParamId::ReverbHighCut:
        if (v < 0.5) return "OFF";
        break;
    default: break;
    }
    return formatNumeric(id, v);
}

std::optional<double> parseParamText(ParamId id, std::string_view t) {
    if (id == ParamId::GatorRate || id == ParamId::GatorPattern) {
        for (int i = 0; i <= specOf(id).stepCount; ++i) {
            const double n = plainToNormalized(id, i);
            if (t == formatParamValue(id, n)) return n;
        }
    }
    if (id == ParamId::SpatialMode || id == ParamId::MonoCheck) {
        if (t == formatParamValue(id, 0.0)) return 0.0;
        if (t == formatParamValue(id, 1.0)) return 1.0;
    }
    if (id == ParamId::SpatialPosition && t == "CENTER") return plainToNormalized(id, 0.0);

    auto matchList = [&](const auto& labels, auto valueOf) -> std::optional<double> {
        for (std::size_t i = 0; i < labels.size(); ++i)
            if (t == labels[i]) return valueOf(i);
        return std::nullopt;
    };
    auto byPlainIndex = [&](std::size_t i) { return plainToNormalized(id, static_cast<double>(i)); };
    std::optional<double> word;
    switch (id) {
    case ParamId::Waveform:
        if (t == "SAW") return 0.0;
        word = matchList(kWaveformLabels, byPlainIndex);
        break;
    case ParamId::DelayLongSync: word = matchList(kDelayLongSyncLabels, byPlainIndex); break;
    case ParamId::ReverbModel: word = matchList(kReverbModelLabels, byPlainIndex); break;
    case ParamId::DelaySync:
        word = matchList(kDelaySyncLabels, [](std::size_t i) { return static_cast<double>(i) / 7.0; });
        break;
    case ParamId::SlideMode:
        word = matchList(kSlideModeLabels, [](std::size_t i) { return static_cast<double>(i) * 0.5; });
        break;
    case ParamId::DelayFilters:
        if (t == "FILTERS OFF") return 0.0;
        if (t == "FILTERS ON") return 1.0;
        break;
    case ParamId::AmpEnvelopeMode:
        if (t == "CLASSIC") return 0.0;
        if (t == "ADSR") return 1.0;
        break;
    case ParamId::ReverbDecay:
        if (t == "AUTO") return 0.0;
        break;
    case ParamId::ReverbLowCut:
    case ParamId::ReverbHighCut:
        if (t == "OFF") return 0.0;
        break;
    default: break;
    }
    if (word) return word;

    double number = 0.0;
    const std::size_t consumed = readDecimal(t, number);
    if (consumed == 0 || !std::isfinite(number)) return std::nullopt;
    const std::string_view rest = t.substr(consumed);

    if (id == ParamId::SpatialPosition) {
        if (rest.find('L') != std::string_view::npos)
            number = -std::fabs(number);
        else if (rest.find('R') != std::string_view::npos)
            number = std::fabs(number);
    }
    if (isFrequencyParam(id) &&
        (rest.find("kHz") != std::string_view::npos || rest.find("khz") != std::string_view::npos))
        number *= 1000.0;
    return plainToNormalized(id, number);
}

} // namespace zorvane
