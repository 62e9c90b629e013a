#pragma once

#include "params/param_id.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace zorvane {

struct ParamSpec {
    const char* name;  // 7-bit ASCII title shown by host and editor
    const char* units; // unit label, may be empty
    double min;        // plain value at normalised 0
    double max;        // plain value at normalised 1
    double defaultValue;
    bool logarithmic;       // exponential mapping between min and max (both > 0)
    std::int32_t stepCount; // 0 = continuous; otherwise plain values are whole numbers
    std::int32_t unit;      // UnitId of the group
};

inline constexpr std::array<ParamSpec, kParamCount> kParamSpecs{{
    {"Waveform", "", 0.0, 3.0, 0.0, false, 3, 1},
    {"Transpose", "st", -24.0, 24.0, 0.0, false, 48, 1},
    {"Sub oscillator", "%", 0.0, 100.0, 0.0, false, 0, 1},
    {"Cutoff", "Hz", 30.0, 14000.0, 450.0, true, 0, 2},
    {"Resonance", "%", 0.0, 100.0, 78.0, false, 0, 2},
    {"Envelope", "oct", 0.0, 6.0, 3.5, false, 0, 2},
    {"Decay", "ms", 35.0, 2500.0, 240.0, true, 0, 2},
    {"Accent", "%", 0.0, 100.0, 60.0, false, 0, 2},
    {"Glide", "ms", 0.0, 400.0, 65.0, false, 0, 1},
    {"Slide mode", "", 0.0, 2.0, 1.0, false, 2, 1},
    {"Filter drive", "dB", 0.0, 18.0, 4.0, false, 0, 2},
    {"Release", "ms", 8.0, 1200.0, 55.0, true, 0, 1},
    {"Bit depth", "bit", 3.0, 16.0, 8.0, false, 13, 3},
    {"Rate reduction", "x", 1.0, 48.0, 4.0, true, 0, 3},
    {"Crusher dry/wet", "%", 0.0, 100.0, 0.0, false, 0, 3},
    {"Distortion drive", "dB", 0.0, 36.0, 15.0, false, 0, 4},
    {"Distortion tone", "Hz", 600.0, 18000.0, 7000.0, true, 0, 4},
    {"Distortion dry/wet", "%", 0.0, 100.0, 20.0, false, 0, 4},
    {"Delay time", "ms", 40.0, 1500.0, 320.0, true, 0, 5},
    {"Delay sync", "", 0.0, 7.0, 3.0, false, 7, 5},
    {"Delay feedback", "%", 0.0, 90.0, 32.0, false, 0, 5},
    {"Delay dry/wet", "%", 0.0, 100.0, 16.0, false, 0, 5},
    {"Reverb size", "%", 0.0, 100.0, 45.0, false, 0, 6},
    {"Reverb damping", "%", 0.0, 100.0, 60.0, false, 0, 6},
    {"Reverb dry/wet", "%", 0.0, 100.0, 10.0, false, 0, 6},
    {"Output", "dB", -48.0, 0.0, -12.0, false, 0, 0},
    {"Pitch bend", "st", -2.0, 2.0, 0.0, false, 0, 0},
    {"Mod wheel", "%", 0.0, 100.0, 0.0, false, 0, 0},
    {"Sustain pedal", "", 0.0, 1.0, 0.0, false, 1, 0},
    {"All notes off", "", 0.0, 1.0, 0.0, false, 1, 0},
    {"Bypass", "", 0.0, 1.0, 0.0, false, 1, 0},
    {"Delay long sync", "", 0.0, 3.0, 0.0, false, 3, 5},
    {"Delay ping-pong", "%", 0.0, 100.0, 100.0, false, 0, 5},
    {"Delay stereo width", "%", 0.0, 200.0, 100.0, false, 0, 5},
    {"Delay filters", "", 0.0, 1.0, 0.0, false, 1, 5},
    {"Delay low cut", "Hz", 20.0, 1500.0, 180.0, true, 0, 5},
    {"Delay high cut", "Hz", 1000.0, 20000.0, 7000.0, true, 0, 5},
    {"Delay saturation", "dB", 0.0, 18.0, 0.0, false, 0, 5},
    {"Delay ducking", "%", 0.0, 100.0, 0.0, false, 0, 5},
    {"Delay duck release", "ms", 50.0, 1000.0, 220.0, true, 0, 5},
    {"Delay modulation depth", "ms", 0.0, 15.0, 0.0, false, 0, 5},
    {"Delay modulation rate", "Hz", 0.05, 5.0, 0.3, true, 0, 5},
    {"Reverb model", "", 0.0, 2.0, 0.0, false, 2, 6},
    {"Reverb pre-delay", "ms", 0.0, 200.0, 0.0, false, 0, 6},
    {"Reverb decay", "s", 0.0, 20.0, 0.0, false, 0, 6},
    {"Reverb diffusion", "%", 0.0, 100.0, 50.0, false, 0, 6},
    {"Reverb stereo width", "%", 0.0, 200.0, 100.0, false, 0, 6},
    {"Reverb low cut", "Hz", 0.0, 2000.0, 0.0, false, 0, 6},
    {"Reverb high cut", "Hz", 0.0, 20000.0, 0.0, false, 0, 6},
    {"Reverb modulation depth", "%", 0.0, 100.0, 0.0, false, 0, 6},
    {"Reverb modulation rate", "Hz", 0.05, 2.0, 0.4, true, 0, 6},
    {"Reverb early reflections", "%", 0.0, 100.0, 0.0, false, 0, 6},
    {"Octave", "oct", -3.0, 3.0, 0.0, false, 6, 1},
    {"Amp attack", "ms", 1.0, 2000.0, 2.0, true, 0, 7},
    {"Amp decay", "ms", 10.0, 5000.0, 180.0, true, 0, 7},
    {"Amp sustain", "%", 0.0, 100.0, 70.0, false, 0, 7},
    {"Amp envelope mode", "", 0.0, 1.0, 0.0, false, 1, 7},
    {"MORPH", "%", 0.0, 100.0, 0.0, false, 0, 8},
    {"Spatial width", "%", 0.0, 200.0, 100.0, false, 0, 9},
    {"Spatial position", "%", -100.0, 100.0, 0.0, false, 0, 9},
    {"Spatial depth", "%", 0.0, 100.0, 0.0, false, 0, 9},
    {"Spatial dry/wet", "%", 0.0, 100.0, 100.0, false, 0, 9},
    {"Spatial mode", "", 0.0, 1.0, 0.0, false, 1, 9},
    {"Haas left delay", "ms", 0.0, 30.0, 0.0, false, 0, 9},
    {"Haas right delay", "ms", 0.0, 30.0, 12.0, false, 0, 9},
    {"Mono check", "", 0.0, 1.0, 0.0, false, 1, 9},
    {"Phaser rate", "Hz", 0.02, 8.0, 0.35, true, 0, 10},
    {"Phaser depth", "%", 0.0, 100.0, 70.0, false, 0, 10},
    {"Phaser feedback", "%", 0.0, 85.0, 35.0, false, 0, 10},
    {"Phaser dry/wet", "%", 0.0, 100.0, 0.0, false, 0, 10},
    {"Flanger rate", "Hz", 0.02, 8.0, 0.18, true, 0, 11},
    {"Flanger depth", "ms", 0.1, 8.0, 3.0, true, 0, 11},
    {"Flanger feedback", "%", -90.0, 90.0, 40.0, false, 0, 11},
    {"Flanger dry/wet", "%", 0.0, 100.0, 0.0, false, 0, 11},
    {"Compressor threshold", "dB", -48.0, 0.0, -18.0, false, 0, 12},
    {"Compressor ratio", ":1", 1.0, 20.0, 4.0, true, 0, 12},
    {"Compressor attack", "ms", 0.1, 100.0, 10.0, true, 0, 12},
    {"Compressor release", "ms", 10.0, 1500.0, 120.0, true, 0, 12},
    {"Compressor makeup", "dB", 0.0, 18.0, 0.0, false, 0, 12},
    {"Compressor dry/wet", "%", 0.0, 100.0, 0.0, false, 0, 12},
    {"Gator rate", "", 0.0, 5.0, 3.0, false, 5, 13},
    {"Gator depth", "%", 0.0, 100.0, 0.0, false, 0, 13},
    {"Gator gate length", "%", 5.0, 95.0, 50.0, false, 0, 13},
    {"Gator smoothing", "ms", 0.2, 25.0, 3.0, true, 0, 13},
    {"Gator pattern", "", 0.0, 3.0, 0.0, false, 3, 13},
}};

constexpr const ParamSpec& specOf(ParamId id) { return kParamSpecs[index(id)]; }
constexpr bool isStepped(ParamId id) { return specOf(id).stepCount != 0; }

// Non-finite becomes 0, everything else is clamped to [0, 1]. Every normalised
// value entering the engine passes through here.
inline double sanitizeNormalized(double x) {
    if (!std::isfinite(x)) return 0.0;
    return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
}

// Normalised [0, 1] to the parameter's own unit. Non-finite input maps like 0;
// stepped parameters round their plain value, halves away from zero.
inline double normalizedToPlain(ParamId id, double normalized) {
    const ParamSpec& s = specOf(id);
    const double a = sanitizeNormalized(normalized);
    double plain = s.logarithmic ? s.min * std::pow(s.max / s.min, a) : (s.max - s.min) * a + s.min;
    if (s.stepCount != 0) plain = std::round(plain);
    return plain;
}

// The inverse, without rounding; out-of-range plain values clamp, NaN gives 0.
double plainToNormalized(ParamId id, double plain);

// plainToNormalized of every row's default: the starting point of every fresh sound.
const ParamValues& normalizedDefaults();

// Group names registered with the host; index 0 is the root unit.
extern const std::array<const char*, kUnitCount> kUnitNames;

} // namespace zorvane
