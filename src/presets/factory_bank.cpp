#include "presets/factory_bank.h"

#include "params/param_specs.h"

#include <cmath>
#include <initializer_list>

namespace zorvane {

namespace {

struct Setting {
    ParamId id;
    double plain;
};

// Entries are written as plain values and stored through plainToNormalized, so
// recognition (1e-5 in normalised terms) sees exactly what the controls produce.
FactoryPreset makePreset(const char* name, std::initializer_list<Setting> settings) {
    FactoryPreset p{name, normalizedDefaults()};
    for (const Setting& s : settings) p.values[s.id] = plainToNormalized(s.id, s.plain);
    return p;
}

using P = ParamId;

std::array<FactoryPreset, kFactoryPresetCount> buildBank() {
    return {{
        makePreset("01  Liquid Circuit", {}),
        makePreset("02  Warehouse Teeth",
                   {{P::Cutoff, 260}, {P::Resonance, 91}, {P::Envelope, 4.6}, {P::Decay, 165}, {P::FilterDrive, 10},
                    {P::DistortionDrive, 26}, {P::DistortionDryWet, 57}, {P::DelayDryWet, 13},
                    {P::ReverbDryWet, 6}}),
        makePreset("03  Broken Transistor",
                   {{P::Waveform, 3}, {P::Cutoff, 680}, {P::Resonance, 69}, {P::BitDepth, 6}, {P::RateReduction, 11},
                    {P::CrusherDryWet, 65}, {P::DistortionDryWet, 32}, {P::DelaySync, 4}, {P::DelayDryWet, 22},
                    {P::ReverbDryWet, 12}}),
        makePreset("04  Deep Current",
                   {{P::Waveform, 3}, {P::SubOscillator, 38}, {P::Cutoff, 140}, {P::Resonance, 55},
                    {P::Envelope, 2.7}, {P::Decay, 390}, {P::DistortionDryWet, 12}, {P::DelayDryWet, 8},
                    {P::ReverbDryWet, 7}}),
        makePreset("05  Chrome Echo",
                   {{P::Cutoff, 800}, {P::Resonance, 84}, {P::Envelope, 3.8}, {P::Decay, 470}, {P::Glide, 95},
                    {P::DistortionDryWet, 16}, {P::DelayFeedback, 56}, {P::DelayDryWet, 35}, {P::ReverbSize, 72},
                    {P::ReverbDryWet, 25}}),
        makePreset("06  Init / Dry",
                   {{P::Cutoff, 1000}, {P::Resonance, 55}, {P::Envelope, 3}, {P::FilterDrive, 0},
                    {P::DistortionDryWet, 0}, {P::DelayDryWet, 0}, {P::ReverbDryWet, 0}}),
        makePreset("07  Acid Razor",
                   {{P::Cutoff, 370}, {P::Resonance, 94}, {P::Envelope, 5.2}, {P::Decay, 125}, {P::Accent, 92},
                    {P::FilterDrive, 13}, {P::DistortionDrive, 31}, {P::DistortionTone, 9200},
                    {P::DistortionDryWet, 72}, {P::DelaySync, 4}, {P::DelayDryWet, 15}, {P::ReverbDryWet, 5},
                    {P::Output, -13}}),
        makePreset("08  Concrete Riot",
                   {{P::Waveform, 3}, {P::SubOscillator, 23}, {P::Cutoff, 480}, {P::Resonance, 83},
                    {P::Envelope, 4.8}, {P::Decay, 190}, {P::FilterDrive, 16}, {P::BitDepth, 7},
                    {P::RateReduction, 6}, {P::CrusherDryWet, 38}, {P::DistortionDrive, 34},
                    {P::DistortionDryWet, 82}, {P::DelayDryWet, 12}, {P::Output, -14}, {P::DelayFilters, 1},
                    {P::DelaySaturation, 6}, {P::ReverbModel, 2}, {P::ReverbDecay, 0.8}}),
        makePreset("09  Digital Shrapnel",
                   {{P::Waveform, 1}, {P::Cutoff, 1350}, {P::Resonance, 76}, {P::Envelope, 2.8}, {P::Decay, 100},
                    {P::BitDepth, 5}, {P::RateReduction, 18}, {P::CrusherDryWet, 78}, {P::DistortionDrive, 25},
                    {P::DistortionDryWet, 62}, {P::DelaySync, 7}, {P::DelayFeedback, 49}, {P::DelayDryWet, 27},
                    {P::ReverbDryWet, 9}, {P::Output, -14}, {P::DelayStereoWidth, 150}, {P::DelayFilters, 1},
                    {P::DelayLowCut, 450}, {P::DelayHighCut, 4800}, {P::ReverbDecay, 1.2}}),
        makePreset("10  Siren Overdrive",
                   {{P::Waveform, 2}, {P::Transpose, 12}, {P::Cutoff, 1900}, {P::Resonance, 72}, {P::Envelope, 4},
                    {P::Decay, 580}, {P::Glide, 180}, {P::SlideMode, 2}, {P::FilterDrive, 18},
                    {P::DistortionDrive, 36}, {P::DistortionDryWet, 90}, {P::DelayFeedback, 58},
                    {P::DelayDryWet, 30}, {P::ReverbDryWet, 19}, {P::DelayLongSync, 2}, {P::DelayDucking, 45},
                    {P::DelayModulationDepth, 3}, {P::ReverbModel, 1}, {P::ReverbPreDelay, 28},
                    {P::ReverbDecay, 4.2}, {P::ReverbLowCut, 320}, {P::ReverbHighCut, 8500}}),
        makePreset("11  Furnace Bass",
                   {{P::Waveform, 3}, {P::SubOscillator, 48}, {P::Cutoff, 125}, {P::Resonance, 61},
                    {P::Envelope, 3.1}, {P::Decay, 220}, {P::FilterDrive, 15}, {P::BitDepth, 9},
                    {P::CrusherDryWet, 18}, {P::DistortionDrive, 32}, {P::DistortionTone, 3300},
                    {P::DistortionDryWet, 85}, {P::DelaySync, 4}, {P::DelayDryWet, 6}, {P::ReverbDryWet, 4},
                    {P::Output, -14}}),
        makePreset("12  Rusted Circuit",
                   {{P::Waveform, 1}, {P::Cutoff, 310}, {P::Resonance, 97}, {P::Envelope, 5.5}, {P::Decay, 260},
                    {P::Accent, 100}, {P::FilterDrive, 12}, {P::BitDepth, 7}, {P::RateReduction, 8},
                    {P::CrusherDryWet, 45}, {P::DistortionDrive, 30}, {P::DistortionDryWet, 62}, {P::DelaySync, 5},
                    {P::DelayFeedback, 48}, {P::DelayDryWet, 21}, {P::ReverbDryWet, 12}, {P::Output, -14},
                    {P::DelayFilters, 1}, {P::DelaySaturation, 9}, {P::DelayModulationDepth, 1.8},
                    {P::DelayModulationRate, 0.7}, {P::ReverbModel, 2}, {P::ReverbDecay, 1.6},
                    {P::ReverbDiffusion, 83}}),
        makePreset("13  Sine Breaker",
                   {{P::Waveform, 2}, {P::SubOscillator, 30}, {P::Cutoff, 680}, {P::Resonance, 35},
                    {P::Envelope, 2.1}, {P::Decay, 160}, {P::FilterDrive, 18}, {P::BitDepth, 6},
                    {P::CrusherDryWet, 28}, {P::DistortionDrive, 36}, {P::DistortionDryWet, 100},
                    {P::DelaySync, 4}, {P::DelayDryWet, 15}, {P::ReverbDryWet, 8}, {P::DelayPingPong, 65},
                    {P::DelayModulationDepth, 2.2}, {P::DelayModulationRate, 1.2}, {P::ReverbDecay, 0.7},
                    {P::ReverbEarlyReflections, 30}}),
        makePreset("14  Three-Quarter Riot",
                   {{P::Cutoff, 520}, {P::Resonance, 90}, {P::Envelope, 4.8}, {P::Decay, 310}, {P::Accent, 90},
                    {P::FilterDrive, 14}, {P::DistortionDrive, 30}, {P::DistortionDryWet, 76},
                    {P::DelayFeedback, 64}, {P::DelayDryWet, 36}, {P::ReverbDryWet, 17}, {P::Output, -14},
                    {P::DelayLongSync, 2}, {P::DelayStereoWidth, 160}, {P::DelayFilters, 1}, {P::DelayLowCut, 230},
                    {P::DelayHighCut, 6200}, {P::DelayDucking, 55}, {P::DelayDuckRelease, 280}, {P::ReverbModel, 1},
                    {P::ReverbPreDelay, 35}, {P::ReverbDecay, 3.4}, {P::ReverbDiffusion, 75},
                    {P::ReverbStereoWidth, 145}, {P::ReverbLowCut, 380}, {P::ReverbHighCut, 7800},
                    {P::ReverbModulationDepth, 18}}),
        makePreset("15  BASS Pure Sub",
                   {{P::Waveform, 2}, {P::Cutoff, 1800}, {P::Resonance, 0}, {P::Envelope, 0}, {P::Accent, 0},
                    {P::FilterDrive, 0}, {P::Release, 120}, {P::DistortionDryWet, 0}, {P::DelayDryWet, 0},
                    {P::ReverbDryWet, 0}, {P::Output, -7}, {P::Octave, -1}, {P::AmpAttack, 6}, {P::AmpSustain, 100},
                    {P::AmpEnvelopeMode, 1}}),
        makePreset("16  BASS Round",
                   {{P::Waveform, 2}, {P::Cutoff, 700}, {P::Resonance, 8}, {P::Envelope, 0}, {P::Accent, 0},
                    {P::FilterDrive, 0}, {P::Release, 160}, {P::DistortionDrive, 12}, {P::DistortionTone, 1500},
                    {P::DistortionDryWet, 12}, {P::DelayDryWet, 0}, {P::ReverbDryWet, 0}, {P::Output, -6},
                    {P::Octave, -1}, {P::AmpAttack, 10}, {P::AmpDecay, 280}, {P::AmpSustain, 80},
                    {P::AmpEnvelopeMode, 1}}),
        makePreset("17  BASS Pluck",
                   {{P::Waveform, 2}, {P::SubOscillator, 24}, {P::Cutoff, 900}, {P::Resonance, 0}, {P::Envelope, 0},
                    {P::Accent, 0}, {P::SlideMode, 0}, {P::FilterDrive, 0}, {P::Release, 70},
                    {P::DistortionDryWet, 0}, {P::DelayDryWet, 0}, {P::ReverbDryWet, 0}, {P::Output, -6},
                    {P::AmpAttack, 3}, {P::AmpDecay, 300}, {P::AmpSustain, 0}, {P::AmpEnvelopeMode, 1}}),
        makePreset("18  BASS Glide",
                   {{P::Waveform, 2}, {P::Cutoff, 850}, {P::Resonance, 12}, {P::Envelope, 0}, {P::Accent, 0},
                    {P::Glide, 140}, {P::FilterDrive, 0}, {P::Release, 180}, {P::DistortionDrive, 9},
                    {P::DistortionDryWet, 14}, {P::DelaySync, 2}, {P::DelayDryWet, 7}, {P::ReverbDryWet, 0},
                    {P::Output, -6}, {P::DelayFilters, 1}, {P::DelayLowCut, 250}, {P::Octave, -1},
                    {P::AmpAttack, 5}, {P::AmpDecay, 210}, {P::AmpSustain, 85}, {P::AmpEnvelopeMode, 1}}),
        makePreset("19  BASS Velvet",
                   {{P::Waveform, 2}, {P::Cutoff, 1300}, {P::Resonance, 0}, {P::Envelope, 0}, {P::Accent, 0},
                    {P::FilterDrive, 0}, {P::Release, 420}, {P::DistortionDryWet, 0}, {P::DelayDryWet, 0},
                    {P::ReverbDryWet, 6}, {P::Output, -5}, {P::ReverbDecay, 1.6}, {P::ReverbLowCut, 240},
                    {P::ReverbHighCut, 2500}, {P::Octave, -1}, {P::AmpAttack, 130}, {P::AmpDecay, 500},
                    {P::AmpSustain, 68}, {P::AmpEnvelopeMode, 1}}),
        makePreset("20  BASS Dirt",
                   {{P::Waveform, 2}, {P::Cutoff, 620}, {P::Resonance, 16}, {P::Envelope, 0}, {P::Accent, 0},
                    {P::FilterDrive, 8}, {P::Release, 95}, {P::DistortionDrive, 22}, {P::DistortionTone, 1800},
                    {P::DistortionDryWet, 60}, {P::DelayDryWet, 0}, {P::ReverbDryWet, 0}, {P::Output, -7},
                    {P::Octave, -1}, {P::AmpAttack, 4}, {P::AmpSustain, 75}, {P::AmpEnvelopeMode, 1}}),
        makePreset("21  MORPH Warehouse Rise",
                   {{P::Cutoff, 150}, {P::Resonance, 65}, {P::Envelope, 2.5}, {P::DistortionDryWet, 10},
                    {P::Morph, 25}, {P::SpatialWidth, 140}}),
        makePreset("22  MORPH Razor Motion",
                   {{P::Cutoff, 210}, {P::Resonance, 94}, {P::Envelope, 3.1}, {P::Decay, 125}, {P::Accent, 92},
                    {P::FilterDrive, 13}, {P::DistortionDrive, 31}, {P::DistortionTone, 9200},
                    {P::DistortionDryWet, 72}, {P::DelaySync, 4}, {P::DelayDryWet, 15}, {P::ReverbDryWet, 5},
                    {P::Output, -14}, {P::Morph, 45}, {P::SpatialWidth, 165}}),
        makePreset("23  SPACE Acid Halo",
                   {{P::Cutoff, 800}, {P::Resonance, 84}, {P::Envelope, 3.8}, {P::Decay, 470}, {P::Glide, 95},
                    {P::DistortionDryWet, 16}, {P::DelayFeedback, 56}, {P::DelayDryWet, 35}, {P::ReverbSize, 72},
                    {P::ReverbDryWet, 25}, {P::Morph, 18}, {P::SpatialWidth, 175}, {P::SpatialPosition, -15},
                    {P::SpatialDepth, 35}}),
        makePreset("24  SPACE BASS Orbit",
                   {{P::Waveform, 2}, {P::Cutoff, 620}, {P::Resonance, 16}, {P::Envelope, 0}, {P::Accent, 0},
                    {P::FilterDrive, 8}, {P::Release, 95}, {P::DistortionDrive, 22}, {P::DistortionTone, 1800},
                    {P::DistortionDryWet, 60}, {P::DelayDryWet, 0}, {P::ReverbDryWet, 0}, {P::Output, -9},
                    {P::Octave, -1}, {P::AmpAttack, 4}, {P::AmpSustain, 75}, {P::AmpEnvelopeMode, 1},
                    {P::Morph, 20}, {P::SpatialWidth, 170}, {P::SpatialDepth, 12}}),
    }};
}

constexpr double kMatchTolerance = 1e-5;

} // namespace

const std::array<FactoryPreset, kFactoryPresetCount>& factoryPresetBank() {
    static const std::array<FactoryPreset, kFactoryPresetCount> bank = buildBank();
    return bank;
}

bool valuesMatch(const ParamValues& a, const ParamValues& b) {
    for (std::size_t i = 0; i < kParamCount; ++i) {
        if (isPerformanceControl(paramAt(i))) continue;
        // Written as "not within" so that a NaN on either side never matches.
        if (!(std::fabs(a[i] - b[i]) <= kMatchTolerance)) return false;
    }
    return true;
}

int findMatchingFactoryPreset(const ParamValues& current) {
    const auto& bank = factoryPresetBank();
    for (std::size_t i = 0; i < bank.size(); ++i)
        if (valuesMatch(current, bank[i].values)) return static_cast<int>(i);
    return -1;
}

std::string displayedPresetName(const PresetData& reference, const ParamValues& current) {
    if (!reference.name.empty()) {
        if (valuesMatch(current, reference.values)) return reference.name;
        return reference.name + kModifiedMark;
    }
    const int match = findMatchingFactoryPreset(current);
    if (match < 0) return kCustomPresetName;
    return factoryPresetBank()[static_cast<std::size_t>(match)].name;
}

ParamValues captureSoundValues(const ParamValues& current) {
    ParamValues captured = normalizedDefaults();
    for (std::size_t i = 0; i < kParamCount; ++i)
        if (!isPerformanceControl(paramAt(i))) captured[i] = current[i];
    return captured;
}

} // namespace zorvane
