#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zorvane {

// Parameter identifiers. Host projects, processor state, preset files and the
// controller state store these numbers: they never change meaning.
enum class ParamId : std::uint32_t {
    Waveform = 0,
    Transpose = 1,
    SubOscillator = 2,
    Cutoff = 3,
    Resonance = 4,
    Envelope = 5,
    Decay = 6,
    Accent = 7,
    Glide = 8,
    SlideMode = 9,
    FilterDrive = 10,
    Release = 11,
    BitDepth = 12,
    RateReduction = 13,
    CrusherDryWet = 14,
    DistortionDrive = 15,
    DistortionTone = 16,
    DistortionDryWet = 17,
    DelayTime = 18,
    DelaySync = 19,
    DelayFeedback = 20,
    DelayDryWet = 21,
    ReverbSize = 22,
    ReverbDamping = 23,
    ReverbDryWet = 24,
    Output = 25,
    PitchBend = 26,
    ModWheel = 27,
    SustainPedal = 28,
    AllNotesOff = 29,
    Bypass = 30,
    DelayLongSync = 31,
    DelayPingPong = 32,
    DelayStereoWidth = 33,
    DelayFilters = 34,
    DelayLowCut = 35,
    DelayHighCut = 36,
    DelaySaturation = 37,
    DelayDucking = 38,
    DelayDuckRelease = 39,
    DelayModulationDepth = 40,
    DelayModulationRate = 41,
    ReverbModel = 42,
    ReverbPreDelay = 43,
    ReverbDecay = 44,
    ReverbDiffusion = 45,
    ReverbStereoWidth = 46,
    ReverbLowCut = 47,
    ReverbHighCut = 48,
    ReverbModulationDepth = 49,
    ReverbModulationRate = 50,
    ReverbEarlyReflections = 51,
    Octave = 52,
    AmpAttack = 53,
    AmpDecay = 54,
    AmpSustain = 55,
    AmpEnvelopeMode = 56,
    Morph = 57,
    SpatialWidth = 58,
    SpatialPosition = 59,
    SpatialDepth = 60,
    SpatialDryWet = 61,
    SpatialMode = 62,
    HaasLeftDelay = 63,
    HaasRightDelay = 64,
    MonoCheck = 65,
    PhaserRate = 66,
    PhaserDepth = 67,
    PhaserFeedback = 68,
    PhaserDryWet = 69,
    FlangerRate = 70,
    FlangerDepth = 71,
    FlangerFeedback = 72,
    FlangerDryWet = 73,
    CompressorThreshold = 74,
    CompressorRatio = 75,
    CompressorAttack = 76,
    CompressorRelease = 77,
    CompressorMakeup = 78,
    CompressorDryWet = 79,
    GatorRate = 80,
    GatorDepth = 81,
    GatorGateLength = 82,
    GatorSmoothing = 83,
    GatorPattern = 84,
};

inline constexpr std::size_t kParamCount = 85;

constexpr std::size_t index(ParamId id) { return static_cast<std::size_t>(id); }
constexpr ParamId paramAt(std::size_t i) { return static_cast<ParamId>(i); }

// The host's "performance" controls (pitch bend .. bypass) are not part of a sound.
constexpr bool isPerformanceControl(ParamId id) {
    return index(id) >= index(ParamId::PitchBend) && index(id) <= index(ParamId::Bypass);
}

enum class UnitId : std::int32_t {
    Master = 0,
    Oscillator = 1,
    AcidFilter = 2,
    Bitcrusher = 3,
    Distortion = 4,
    Delay = 5,
    Reverb = 6,
    AmpEnvelope = 7,
    Performance = 8,
    Spatializer = 9,
    Phaser = 10,
    Flanger = 11,
    Compressor = 12,
    Gator = 13,
};

inline constexpr std::size_t kUnitCount = 14;

// One value per parameter, indexable by ParamId as well as by position.
template <typename T> struct ParamArray : std::array<T, kParamCount> {
    using std::array<T, kParamCount>::operator[];
    constexpr T& operator[](ParamId id) { return (*this)[index(id)]; }
    constexpr const T& operator[](ParamId id) const { return (*this)[index(id)]; }
};

using ParamValues = ParamArray<double>;

} // namespace zorvane
