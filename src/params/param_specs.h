#pragma once

#include "params/param_id.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace zorvane {

struct ParamSpec {
    ParamId id;        // the row's own index, checked below
    const char* name;  // 7-bit ASCII title shown by host and editor
    const char* units; // unit label, may be empty
    double min;        // plain value at normalised 0
    double max;        // plain value at normalised 1
    double defaultValue;
    bool logarithmic;       // exponential mapping between min and max (both > 0)
    std::int32_t stepCount; // 0 = continuous; otherwise plain values are whole numbers
    UnitId unit;            // the group, registered with the host as a unit
};

inline constexpr std::array<ParamSpec, kParamCount> kParamSpecs{{
    {ParamId::Waveform, "Waveform", "", 0.0, 3.0, 0.0, false, 3, UnitId::Oscillator},
    {ParamId::Transpose, "Transpose", "st", -24.0, 24.0, 0.0, false, 48, UnitId::Oscillator},
    {ParamId::SubOscillator, "Sub oscillator", "%", 0.0, 100.0, 0.0, false, 0, UnitId::Oscillator},
    {ParamId::Cutoff, "Cutoff", "Hz", 30.0, 14000.0, 450.0, true, 0, UnitId::AcidFilter},
    {ParamId::Resonance, "Resonance", "%", 0.0, 100.0, 78.0, false, 0, UnitId::AcidFilter},
    {ParamId::Envelope, "Envelope", "oct", 0.0, 6.0, 3.5, false, 0, UnitId::AcidFilter},
    {ParamId::Decay, "Decay", "ms", 35.0, 2500.0, 240.0, true, 0, UnitId::AcidFilter},
    {ParamId::Accent, "Accent", "%", 0.0, 100.0, 60.0, false, 0, UnitId::AcidFilter},
    {ParamId::Glide, "Glide", "ms", 0.0, 400.0, 65.0, false, 0, UnitId::Oscillator},
    {ParamId::SlideMode, "Slide mode", "", 0.0, 2.0, 1.0, false, 2, UnitId::Oscillator},
    {ParamId::FilterDrive, "Filter drive", "dB", 0.0, 18.0, 4.0, false, 0, UnitId::AcidFilter},
    {ParamId::Release, "Release", "ms", 8.0, 1200.0, 55.0, true, 0, UnitId::Oscillator},
    {ParamId::BitDepth, "Bit depth", "bit", 3.0, 16.0, 8.0, false, 13, UnitId::Bitcrusher},
    {ParamId::RateReduction, "Rate reduction", "x", 1.0, 48.0, 4.0, true, 0, UnitId::Bitcrusher},
    {ParamId::CrusherDryWet, "Crusher dry/wet", "%", 0.0, 100.0, 0.0, false, 0, UnitId::Bitcrusher},
    {ParamId::DistortionDrive, "Distortion drive", "dB", 0.0, 36.0, 15.0, false, 0, UnitId::Distortion},
    {ParamId::DistortionTone, "Distortion tone", "Hz", 600.0, 18000.0, 7000.0, true, 0, UnitId::Distortion},
    {ParamId::DistortionDryWet, "Distortion dry/wet", "%", 0.0, 100.0, 20.0, false, 0, UnitId::Distortion},
    {ParamId::DelayTime, "Delay time", "ms", 40.0, 1500.0, 320.0, true, 0, UnitId::Delay},
    {ParamId::DelaySync, "Delay sync", "", 0.0, 7.0, 3.0, false, 7, UnitId::Delay},
    {ParamId::DelayFeedback, "Delay feedback", "%", 0.0, 90.0, 32.0, false, 0, UnitId::Delay},
    {ParamId::DelayDryWet, "Delay dry/wet", "%", 0.0, 100.0, 16.0, false, 0, UnitId::Delay},
    {ParamId::ReverbSize, "Reverb size", "%", 0.0, 100.0, 45.0, false, 0, UnitId::Reverb},
    {ParamId::ReverbDamping, "Reverb damping", "%", 0.0, 100.0, 60.0, false, 0, UnitId::Reverb},
    {ParamId::ReverbDryWet, "Reverb dry/wet", "%", 0.0, 100.0, 10.0, false, 0, UnitId::Reverb},
    {ParamId::Output, "Output", "dB", -48.0, 0.0, -12.0, false, 0, UnitId::Master},
    {ParamId::PitchBend, "Pitch bend", "st", -2.0, 2.0, 0.0, false, 0, UnitId::Master},
    {ParamId::ModWheel, "Mod wheel", "%", 0.0, 100.0, 0.0, false, 0, UnitId::Master},
    {ParamId::SustainPedal, "Sustain pedal", "", 0.0, 1.0, 0.0, false, 1, UnitId::Master},
    {ParamId::AllNotesOff, "All notes off", "", 0.0, 1.0, 0.0, false, 1, UnitId::Master},
    {ParamId::Bypass, "Bypass", "", 0.0, 1.0, 0.0, false, 1, UnitId::Master},
    {ParamId::DelayLongSync, "Delay long sync", "", 0.0, 3.0, 0.0, false, 3, UnitId::Delay},
    {ParamId::DelayPingPong, "Delay ping-pong", "%", 0.0, 100.0, 100.0, false, 0, UnitId::Delay},
    {ParamId::DelayStereoWidth, "Delay stereo width", "%", 0.0, 200.0, 100.0, false, 0, UnitId::Delay},
    {ParamId::DelayFilters, "Delay filters", "", 0.0, 1.0, 0.0, false, 1, UnitId::Delay},
    {ParamId::DelayLowCut, "Delay low cut", "Hz", 20.0, 1500.0, 180.0, true, 0, UnitId::Delay},
    {ParamId::DelayHighCut, "Delay high cut", "Hz", 1000.0, 20000.0, 7000.0, true, 0, UnitId::Delay},
    {ParamId::DelaySaturation, "Delay saturation", "dB", 0.0, 18.0, 0.0, false, 0, UnitId::Delay},
    {ParamId::DelayDucking, "Delay ducking", "%", 0.0, 100.0, 0.0, false, 0, UnitId::Delay},
    {ParamId::DelayDuckRelease, "Delay duck release", "ms", 50.0, 1000.0, 220.0, true, 0, UnitId::Delay},
    {ParamId::DelayModulationDepth, "Delay modulation depth", "ms", 0.0, 15.0, 0.0, false, 0, UnitId::Delay},
    {ParamId::DelayModulationRate, "Delay modulation rate", "Hz", 0.05, 5.0, 0.3, true, 0, UnitId::Delay},
    {ParamId::ReverbModel, "Reverb model", "", 0.0, 2.0, 0.0, false, 2, UnitId::Reverb},
    {ParamId::ReverbPreDelay, "Reverb pre-delay", "ms", 0.0, 200.0, 0.0, false, 0, UnitId::Reverb},
    {ParamId::ReverbDecay, "Reverb decay", "s", 0.0, 20.0, 0.0, false, 0, UnitId::Reverb},
    {ParamId::ReverbDiffusion, "Reverb diffusion", "%", 0.0, 100.0, 50.0, false, 0, UnitId::Reverb},
    {ParamId::ReverbStereoWidth, "Reverb stereo width", "%", 0.0, 200.0, 100.0, false, 0, UnitId::Reverb},
    {ParamId::ReverbLowCut, "Reverb low cut", "Hz", 0.0, 2000.0, 0.0, false, 0, UnitId::Reverb},
    {ParamId::ReverbHighCut, "Reverb high cut", "Hz", 0.0, 20000.0, 0.0, false, 0, UnitId::Reverb},
    {ParamId::ReverbModulationDepth, "Reverb modulation depth", "%", 0.0, 100.0, 0.0, false, 0, UnitId::Reverb},
    {ParamId::ReverbModulationRate, "Reverb modulation rate", "Hz", 0.05, 2.0, 0.4, true, 0, UnitId::Reverb},
    {ParamId::ReverbEarlyReflections, "Reverb early reflections", "%", 0.0, 100.0, 0.0, false, 0, UnitId::Reverb},
    {ParamId::Octave, "Octave", "oct", -3.0, 3.0, 0.0, false, 6, UnitId::Oscillator},
    {ParamId::AmpAttack, "Amp attack", "ms", 1.0, 2000.0, 2.0, true, 0, UnitId::AmpEnvelope},
    {ParamId::AmpDecay, "Amp decay", "ms", 10.0, 5000.0, 180.0, true, 0, UnitId::AmpEnvelope},
    {ParamId::AmpSustain, "Amp sustain", "%", 0.0, 100.0, 70.0, false, 0, UnitId::AmpEnvelope},
    {ParamId::AmpEnvelopeMode, "Amp envelope mode", "", 0.0, 1.0, 0.0, false, 1, UnitId::AmpEnvelope},
    {ParamId::Morph, "MORPH", "%", 0.0, 100.0, 0.0, false, 0, UnitId::Performance},
    {ParamId::SpatialWidth, "Spatial width", "%", 0.0, 200.0, 100.0, false, 0, UnitId::Spatializer},
    {ParamId::SpatialPosition, "Spatial position", "%", -100.0, 100.0, 0.0, false, 0, UnitId::Spatializer},
    {ParamId::SpatialDepth, "Spatial depth", "%", 0.0, 100.0, 0.0, false, 0, UnitId::Spatializer},
    {ParamId::SpatialDryWet, "Spatial dry/wet", "%", 0.0, 100.0, 100.0, false, 0, UnitId::Spatializer},
    {ParamId::SpatialMode, "Spatial mode", "", 0.0, 1.0, 0.0, false, 1, UnitId::Spatializer},
    {ParamId::HaasLeftDelay, "Haas left delay", "ms", 0.0, 30.0, 0.0, false, 0, UnitId::Spatializer},
    {ParamId::HaasRightDelay, "Haas right delay", "ms", 0.0, 30.0, 12.0, false, 0, UnitId::Spatializer},
    {ParamId::MonoCheck, "Mono check", "", 0.0, 1.0, 0.0, false, 1, UnitId::Spatializer},
    {ParamId::PhaserRate, "Phaser rate", "Hz", 0.02, 8.0, 0.35, true, 0, UnitId::Phaser},
    {ParamId::PhaserDepth, "Phaser depth", "%", 0.0, 100.0, 70.0, false, 0, UnitId::Phaser},
    {ParamId::PhaserFeedback, "Phaser feedback", "%", 0.0, 85.0, 35.0, false, 0, UnitId::Phaser},
    {ParamId::PhaserDryWet, "Phaser dry/wet", "%", 0.0, 100.0, 0.0, false, 0, UnitId::Phaser},
    {ParamId::FlangerRate, "Flanger rate", "Hz", 0.02, 8.0, 0.18, true, 0, UnitId::Flanger},
    {ParamId::FlangerDepth, "Flanger depth", "ms", 0.1, 8.0, 3.0, true, 0, UnitId::Flanger},
    {ParamId::FlangerFeedback, "Flanger feedback", "%", -90.0, 90.0, 40.0, false, 0, UnitId::Flanger},
    {ParamId::FlangerDryWet, "Flanger dry/wet", "%", 0.0, 100.0, 0.0, false, 0, UnitId::Flanger},
    {ParamId::CompressorThreshold, "Compressor threshold", "dB", -48.0, 0.0, -18.0, false, 0, UnitId::Compressor},
    {ParamId::CompressorRatio, "Compressor ratio", ":1", 1.0, 20.0, 4.0, true, 0, UnitId::Compressor},
    {ParamId::CompressorAttack, "Compressor attack", "ms", 0.1, 100.0, 10.0, true, 0, UnitId::Compressor},
    {ParamId::CompressorRelease, "Compressor release", "ms", 10.0, 1500.0, 120.0, true, 0, UnitId::Compressor},
    {ParamId::CompressorMakeup, "Compressor makeup", "dB", 0.0, 18.0, 0.0, false, 0, UnitId::Compressor},
    {ParamId::CompressorDryWet, "Compressor dry/wet", "%", 0.0, 100.0, 0.0, false, 0, UnitId::Compressor},
    {ParamId::GatorRate, "Gator rate", "", 0.0, 5.0, 3.0, false, 5, UnitId::Gator},
    {ParamId::GatorDepth, "Gator depth", "%", 0.0, 100.0, 0.0, false, 0, UnitId::Gator},
    {ParamId::GatorGateLength, "Gator gate length", "%", 5.0, 95.0, 50.0, false, 0, UnitId::Gator},
    {ParamId::GatorSmoothing, "Gator smoothing", "ms", 0.2, 25.0, 3.0, true, 0, UnitId::Gator},
    {ParamId::GatorPattern, "Gator pattern", "", 0.0, 3.0, 0.0, false, 3, UnitId::Gator},
}};

namespace detail {
constexpr bool rowsAreInIdOrder() {
    for (std::size_t i = 0; i < kParamSpecs.size(); ++i)
        if (index(kParamSpecs[i].id) != i) return false;
    return true;
}
constexpr bool everyUnitIsKnown() {
    for (const ParamSpec& s : kParamSpecs)
        if (static_cast<std::size_t>(s.unit) >= kUnitCount) return false;
    return true;
}
} // namespace detail

// Projects, state streams and preset files store the IDs, and code indexes the
// table by them: a missing, moved or doubled row must not build. (A short
// initializer list would otherwise leave zero rows at the end.)
static_assert(kParamCount == 85 && index(ParamId::GatorPattern) + 1 == kParamCount);
static_assert(detail::rowsAreInIdOrder(), "kParamSpecs row i must be ParamId i");
static_assert(detail::everyUnitIsKnown(), "every row names one of the kUnitCount groups");

constexpr const ParamSpec& specOf(ParamId id) { return kParamSpecs[index(id)]; }
constexpr bool isStepped(ParamId id) { return specOf(id).stepCount != 0; }

// Non-finite becomes 0, everything else is clamped to [0, 1]. Every normalised
// value entering the engine passes through here.
inline double sanitizeNormalized(double x) {
    if (!std::isfinite(x)) return 0.0;
    return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
}

// Rounds halves away from zero, as std::round should: MinGW-w64's std::round
// adds 0.5 and floors, which takes 0.49999999999999994 to 1, so a host value
// could select another step on Windows than on Linux. x - trunc(x) is exact,
// so this agrees with a correct std::round in every bit.
inline double roundHalfAwayFromZero(double x) {
    const double t = std::trunc(x);
    return std::fabs(x - t) >= 0.5 ? t + std::copysign(1.0, x) : t;
}

// Normalised [0, 1] to the parameter's own unit. Non-finite input maps like 0;
// stepped parameters round their plain value, halves away from zero.
inline double normalizedToPlain(ParamId id, double normalized) {
    const ParamSpec& s = specOf(id);
    const double a = sanitizeNormalized(normalized);
    double plain = s.logarithmic ? s.min * std::pow(s.max / s.min, a) : (s.max - s.min) * a + s.min;
    if (s.stepCount != 0) plain = roundHalfAwayFromZero(plain);
    return plain;
}

// The inverse, without rounding; out-of-range plain values clamp, NaN gives 0.
double plainToNormalized(ParamId id, double plain);

// plainToNormalized of every row's default: the starting point of every fresh sound.
const ParamValues& normalizedDefaults();

// Group names registered with the host; index 0 is the root unit.
extern const std::array<const char*, kUnitCount> kUnitNames;

} // namespace zorvane
