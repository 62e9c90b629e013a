#include "presets/factory_bank.h"

#include "params/param_specs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zorvane {
namespace {

const char* const kExpectedNames[kFactoryPresetCount] = {
    "01  Liquid Circuit",       "02  Warehouse Teeth",    "03  Broken Transistor", "04  Deep Current",
    "05  Chrome Echo",          "06  Init / Dry",         "07  Acid Razor",        "08  Concrete Riot",
    "09  Digital Shrapnel",     "10  Siren Overdrive",    "11  Furnace Bass",      "12  Rusted Circuit",
    "13  Sine Breaker",         "14  Three-Quarter Riot", "15  BASS Pure Sub",     "16  BASS Round",
    "17  BASS Pluck",           "18  BASS Glide",         "19  BASS Velvet",       "20  BASS Dirt",
    "21  MORPH Warehouse Rise", "22  MORPH Razor Motion", "23  SPACE Acid Halo",   "24  SPACE BASS Orbit",
};

const ParamValues& entry(int number) { return factoryPresetBank()[static_cast<std::size_t>(number - 1)].values; }

TEST(FactoryBank, HoldsTheTwentyFourNamedSoundsInOrder) {
    const auto& bank = factoryPresetBank();
    ASSERT_EQ(bank.size(), 24u);
    for (std::size_t i = 0; i < bank.size(); ++i)
        EXPECT_STREQ(bank[i].name, kExpectedNames[i]) << i;
}

TEST(FactoryBank, EveryValueIsNormalisedAndPerformanceControlsKeepDefaults) {
    for (const FactoryPreset& p : factoryPresetBank()) {
        for (std::size_t i = 0; i < kParamCount; ++i) {
            EXPECT_TRUE(std::isfinite(p.values[i]) && p.values[i] >= 0.0 && p.values[i] <= 1.0) << p.name << " " << i;
            if (isPerformanceControl(paramAt(i))) {
                EXPECT_EQ(p.values[i], normalizedDefaults()[i]) << p.name << " " << i;
            }
        }
    }
    // Entry 1 is exactly the defaults, so a fresh instance is recognised as it.
    EXPECT_EQ(entry(1), normalizedDefaults());
}

TEST(FactoryBank, StoredValuesAreThePlainSettingsThroughTheConversion) {
    struct Case {
        int number;
        ParamId id;
        double normalized; // worked out by hand from the parameter's range and scaling
    };
    const Case cases[] = {
        {2, ParamId::Cutoff, std::log(260.0 / 30.0) / std::log(14000.0 / 30.0)},
        {2, ParamId::Waveform, 0.0}, // not listed: default
        {3, ParamId::Waveform, 1.0},
        {3, ParamId::DelaySync, 4.0 / 7.0},
        {3, ParamId::RateReduction, std::log(11.0) / std::log(48.0)},
        {7, ParamId::Output, 35.0 / 48.0},
        {7, ParamId::DistortionTone, std::log(9200.0 / 600.0) / std::log(30.0)},
        {10, ParamId::Transpose, 0.75},
        {10, ParamId::SlideMode, 1.0},
        {10, ParamId::ReverbDecay, 0.21},
        {12, ParamId::DelayModulationRate, std::log(0.7 / 0.05) / std::log(100.0)},
        {15, ParamId::Octave, 2.0 / 6.0},
        {15, ParamId::AmpAttack, std::log(6.0) / std::log(2000.0)},
        {17, ParamId::Octave, 0.5}, // the pluck stays in the middle octave
        {17, ParamId::AmpSustain, 0.0},
        {20, ParamId::AmpDecay, std::log(18.0) / std::log(500.0)}, // shared bass block
        {21, ParamId::Morph, 0.25},
        {22, ParamId::Output, 34.0 / 48.0},
        {23, ParamId::SpatialPosition, 0.425},
        {24, ParamId::SpatialWidth, 0.85},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(entry(c.number)[c.id], c.normalized, 1e-12) << "preset " << c.number << " id " << index(c.id);
}

// The derived entries differ from their source exactly where the bank says.
TEST(FactoryBank, DerivedEntriesDifferFromTheirSourceOnlyInTheirOverrides) {
    struct Case {
        int number;
        int source;
        std::set<ParamId> differing;
    };
    const Case cases[] = {
        {21,
         1,
         {ParamId::Cutoff, ParamId::Resonance, ParamId::Envelope, ParamId::DistortionDryWet, ParamId::Morph,
          ParamId::SpatialWidth}},
        {22, 7, {ParamId::Cutoff, ParamId::Envelope, ParamId::Output, ParamId::Morph, ParamId::SpatialWidth}},
        {23, 5, {ParamId::Morph, ParamId::SpatialWidth, ParamId::SpatialPosition, ParamId::SpatialDepth}},
        {24, 20, {ParamId::Output, ParamId::Morph, ParamId::SpatialWidth, ParamId::SpatialDepth}},
    };
    for (const Case& c : cases) {
        std::set<ParamId> differing;
        for (std::size_t i = 0; i < kParamCount; ++i)
            if (entry(c.number)[i] != entry(c.source)[i]) differing.insert(paramAt(i));
        EXPECT_EQ(differing, c.differing) << "preset " << c.number;
    }
}

TEST(FactoryBank, EveryEntryIsRecognisedAsItself) {
    for (int i = 0; i < int(kFactoryPresetCount); ++i)
        EXPECT_EQ(findMatchingFactoryPreset(factoryPresetBank()[std::size_t(i)].values), i);
}

TEST(FactoryBank, IsBuiltOnceEvenWhenFirstUsedFromManyThreads) {
    constexpr int kThreads = 8;
    std::vector<const void*> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&seen, t] { seen[std::size_t(t)] = &factoryPresetBank(); });
    for (auto& t : threads)
        t.join();
    for (const void* p : seen)
        EXPECT_EQ(p, &factoryPresetBank());
    EXPECT_STREQ(factoryPresetBank()[23].name, "24  SPACE BASS Orbit");
}

TEST(ValuesMatch, ToleranceIsOneHundredThousandthAndPerformanceControlsAreIgnored) {
    struct Case {
        const char* what;
        ParamId id;
        double a;
        double b;
        bool match;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"identical", ParamId::Cutoff, 0.5, 0.5, true},
        {"exactly 1e-5", ParamId::Cutoff, 0.0, 1e-5, true},
        {"just inside", ParamId::Resonance, 0.3, 0.3 + 0.99e-5, true},
        {"just outside", ParamId::Resonance, 0.3, 0.3 + 1.01e-5, false},
        {"outside, other direction", ParamId::Resonance, 0.3, 0.3 - 1.01e-5, false},
        {"first ID", ParamId::Waveform, 0.0, 1.0, false},
        {"last ID", ParamId::GatorPattern, 0.0, 1.0, false},
        {"just after the performance block", ParamId::DelayLongSync, 0.0, 0.5, false},
        {"just before the performance block", ParamId::Output, 0.0, 0.5, false},
        {"NaN never matches", ParamId::Cutoff, nan, nan, false},
        {"pitch bend", ParamId::PitchBend, 0.0, 1.0, true},
        {"mod wheel", ParamId::ModWheel, 0.0, 1.0, true},
        {"sustain pedal", ParamId::SustainPedal, 0.0, 1.0, true},
        {"all notes off", ParamId::AllNotesOff, 0.0, 1.0, true},
        {"bypass", ParamId::Bypass, nan, 1.0, true},
    };
    for (const Case& c : cases) {
        ParamValues a = normalizedDefaults();
        ParamValues b = normalizedDefaults();
        a[c.id] = c.a;
        b[c.id] = c.b;
        EXPECT_EQ(valuesMatch(a, b), c.match) << c.what;
        EXPECT_EQ(valuesMatch(b, a), c.match) << c.what << " (swapped)";
    }
}

TEST(DisplayedPresetName, FactoryNamesCustomFallbackAndUserMark) {
    const PresetData noReference;
    ParamValues current = normalizedDefaults();
    EXPECT_EQ(displayedPresetName(noReference, current), "01  Liquid Circuit");

    // Performance controls never change what is shown.
    current[ParamId::PitchBend] = 1.0;
    current[ParamId::Bypass] = 1.0;
    current[ParamId::SustainPedal] = 1.0;
    EXPECT_EQ(displayedPresetName(noReference, current), "01  Liquid Circuit");

    current = entry(7);
    EXPECT_EQ(displayedPresetName(noReference, current), "07  Acid Razor");
    const double stored = current[ParamId::Cutoff];
    current[ParamId::Cutoff] = stored + 0.01;
    EXPECT_EQ(displayedPresetName(noReference, current), "CUSTOM / MODIFIED");
    current[ParamId::Cutoff] = stored + 0.5e-5;
    EXPECT_EQ(displayedPresetName(noReference, current), "07  Acid Razor");

    // A user reference keeps its own name even when it equals a factory sound.
    PresetData user;
    user.name = "My Acid Preset";
    user.values = entry(7);
    current = entry(7);
    EXPECT_EQ(displayedPresetName(user, current), "My Acid Preset");
    current[ParamId::Resonance] = 0.1;
    EXPECT_EQ(displayedPresetName(user, current), "My Acid Preset *");
    current[ParamId::Resonance] = entry(7)[ParamId::Resonance];
    current[ParamId::ModWheel] = 0.9;
    EXPECT_EQ(displayedPresetName(user, current), "My Acid Preset");
}

// Every sound of the bank as its plain settings, typed from the bank's design
// table rather than read from the code: the default of every parameter, then
// each preset's settings that differ from it.
struct Plain {
    ParamId id;
    double value;
};

using P = ParamId;

// By ID.
constexpr double kDesignDefaults[kParamCount] = {
    0,    0,   0,   450, 78,  3.5, 240,  60,  65,  1,   // 0..9
    4,    55,  8,   4,   0,   15,  7000, 20,  320, 3,   // 10..19
    32,   16,  45,  60,  10,  -12, 0,    0,   0,   0,   // 20..29
    0,    0,   100, 100, 0,   180, 7000, 0,   0,   220, // 30..39
    0,    0.3, 0,   0,   0,   50,  100,  0,   0,   0,   // 40..49
    0.4,  0,   0,   2,   180, 70,  0,    0,   100, 0,   // 50..59
    0,    100, 0,   0,   12,  0,   0.35, 70,  35,  0,   // 60..69
    0.18, 3,   40,  0,   -18, 4,   10,   120, 0,   0,   // 70..79
    3,    0,   50,  3,   0,                             // 80..84
};

const std::vector<Plain> kDesignedSettings[kFactoryPresetCount] = {
    // 01  Liquid Circuit: the defaults
    {},
    // 02  Warehouse Teeth
    {{P::Cutoff, 260},
     {P::Resonance, 91},
     {P::Envelope, 4.6},
     {P::Decay, 165},
     {P::FilterDrive, 10},
     {P::DistortionDrive, 26},
     {P::DistortionDryWet, 57},
     {P::DelayDryWet, 13},
     {P::ReverbDryWet, 6}},
    // 03  Broken Transistor
    {{P::Waveform, 3},
     {P::Cutoff, 680},
     {P::Resonance, 69},
     {P::BitDepth, 6},
     {P::RateReduction, 11},
     {P::CrusherDryWet, 65},
     {P::DistortionDryWet, 32},
     {P::DelaySync, 4},
     {P::DelayDryWet, 22},
     {P::ReverbDryWet, 12}},
    // 04  Deep Current
    {{P::Waveform, 3},
     {P::SubOscillator, 38},
     {P::Cutoff, 140},
     {P::Resonance, 55},
     {P::Envelope, 2.7},
     {P::Decay, 390},
     {P::DistortionDryWet, 12},
     {P::DelayDryWet, 8},
     {P::ReverbDryWet, 7}},
    // 05  Chrome Echo
    {{P::Cutoff, 800},
     {P::Resonance, 84},
     {P::Envelope, 3.8},
     {P::Decay, 470},
     {P::Glide, 95},
     {P::DistortionDryWet, 16},
     {P::DelayFeedback, 56},
     {P::DelayDryWet, 35},
     {P::ReverbSize, 72},
     {P::ReverbDryWet, 25}},
    // 06  Init / Dry
    {{P::Cutoff, 1000},
     {P::Resonance, 55},
     {P::Envelope, 3},
     {P::FilterDrive, 0},
     {P::DistortionDryWet, 0},
     {P::DelayDryWet, 0},
     {P::ReverbDryWet, 0}},
    // 07  Acid Razor
    {{P::Cutoff, 370},
     {P::Resonance, 94},
     {P::Envelope, 5.2},
     {P::Decay, 125},
     {P::Accent, 92},
     {P::FilterDrive, 13},
     {P::DistortionDrive, 31},
     {P::DistortionTone, 9200},
     {P::DistortionDryWet, 72},
     {P::DelaySync, 4},
     {P::DelayDryWet, 15},
     {P::ReverbDryWet, 5},
     {P::Output, -13}},
    // 08  Concrete Riot
    {{P::Waveform, 3},
     {P::SubOscillator, 23},
     {P::Cutoff, 480},
     {P::Resonance, 83},
     {P::Envelope, 4.8},
     {P::Decay, 190},
     {P::FilterDrive, 16},
     {P::BitDepth, 7},
     {P::RateReduction, 6},
     {P::CrusherDryWet, 38},
     {P::DistortionDrive, 34},
     {P::DistortionDryWet, 82},
     {P::DelayDryWet, 12},
     {P::Output, -14},
     {P::DelayFilters, 1},
     {P::DelaySaturation, 6},
     {P::ReverbModel, 2},
     {P::ReverbDecay, 0.8}},
    // 09  Digital Shrapnel
    {{P::Waveform, 1},         {P::Cutoff, 1350},         {P::Resonance, 76},      {P::Envelope, 2.8},
     {P::Decay, 100},          {P::BitDepth, 5},          {P::RateReduction, 18},  {P::CrusherDryWet, 78},
     {P::DistortionDrive, 25}, {P::DistortionDryWet, 62}, {P::DelaySync, 7},       {P::DelayFeedback, 49},
     {P::DelayDryWet, 27},     {P::ReverbDryWet, 9},      {P::Output, -14},        {P::DelayStereoWidth, 150},
     {P::DelayFilters, 1},     {P::DelayLowCut, 450},     {P::DelayHighCut, 4800}, {P::ReverbDecay, 1.2}},
    // 10  Siren Overdrive
    {{P::Waveform, 2},
     {P::Transpose, 12},
     {P::Cutoff, 1900},
     {P::Resonance, 72},
     {P::Envelope, 4},
     {P::Decay, 580},
     {P::Glide, 180},
     {P::SlideMode, 2},
     {P::FilterDrive, 18},
     {P::DistortionDrive, 36},
     {P::DistortionDryWet, 90},
     {P::DelayFeedback, 58},
     {P::DelayDryWet, 30},
     {P::ReverbDryWet, 19},
     {P::DelayLongSync, 2},
     {P::DelayDucking, 45},
     {P::DelayModulationDepth, 3},
     {P::ReverbModel, 1},
     {P::ReverbPreDelay, 28},
     {P::ReverbDecay, 4.2},
     {P::ReverbLowCut, 320},
     {P::ReverbHighCut, 8500}},
    // 11  Furnace Bass
    {{P::Waveform, 3},
     {P::SubOscillator, 48},
     {P::Cutoff, 125},
     {P::Resonance, 61},
     {P::Envelope, 3.1},
     {P::Decay, 220},
     {P::FilterDrive, 15},
     {P::BitDepth, 9},
     {P::CrusherDryWet, 18},
     {P::DistortionDrive, 32},
     {P::DistortionTone, 3300},
     {P::DistortionDryWet, 85},
     {P::DelaySync, 4},
     {P::DelayDryWet, 6},
     {P::ReverbDryWet, 4},
     {P::Output, -14}},
    // 12  Rusted Circuit
    {{P::Waveform, 1},
     {P::Cutoff, 310},
     {P::Resonance, 97},
     {P::Envelope, 5.5},
     {P::Decay, 260},
     {P::Accent, 100},
     {P::FilterDrive, 12},
     {P::BitDepth, 7},
     {P::RateReduction, 8},
     {P::CrusherDryWet, 45},
     {P::DistortionDrive, 30},
     {P::DistortionDryWet, 62},
     {P::DelaySync, 5},
     {P::DelayFeedback, 48},
     {P::DelayDryWet, 21},
     {P::ReverbDryWet, 12},
     {P::Output, -14},
     {P::DelayFilters, 1},
     {P::DelaySaturation, 9},
     {P::DelayModulationDepth, 1.8},
     {P::DelayModulationRate, 0.7},
     {P::ReverbModel, 2},
     {P::ReverbDecay, 1.6},
     {P::ReverbDiffusion, 83}},
    // 13  Sine Breaker
    {{P::Waveform, 2},
     {P::SubOscillator, 30},
     {P::Cutoff, 680},
     {P::Resonance, 35},
     {P::Envelope, 2.1},
     {P::Decay, 160},
     {P::FilterDrive, 18},
     {P::BitDepth, 6},
     {P::CrusherDryWet, 28},
     {P::DistortionDrive, 36},
     {P::DistortionDryWet, 100},
     {P::DelaySync, 4},
     {P::DelayDryWet, 15},
     {P::ReverbDryWet, 8},
     {P::DelayPingPong, 65},
     {P::DelayModulationDepth, 2.2},
     {P::DelayModulationRate, 1.2},
     {P::ReverbDecay, 0.7},
     {P::ReverbEarlyReflections, 30}},
    // 14  Three-Quarter Riot
    {{P::Cutoff, 520},
     {P::Resonance, 90},
     {P::Envelope, 4.8},
     {P::Decay, 310},
     {P::Accent, 90},
     {P::FilterDrive, 14},
     {P::DistortionDrive, 30},
     {P::DistortionDryWet, 76},
     {P::DelayFeedback, 64},
     {P::DelayDryWet, 36},
     {P::ReverbDryWet, 17},
     {P::Output, -14},
     {P::DelayLongSync, 2},
     {P::DelayStereoWidth, 160},
     {P::DelayFilters, 1},
     {P::DelayLowCut, 230},
     {P::DelayHighCut, 6200},
     {P::DelayDucking, 55},
     {P::DelayDuckRelease, 280},
     {P::ReverbModel, 1},
     {P::ReverbPreDelay, 35},
     {P::ReverbDecay, 3.4},
     {P::ReverbDiffusion, 75},
     {P::ReverbStereoWidth, 145},
     {P::ReverbLowCut, 380},
     {P::ReverbHighCut, 7800},
     {P::ReverbModulationDepth, 18}},
    // 15  BASS Pure Sub
    {{P::Waveform, 2},
     {P::Cutoff, 1800},
     {P::Resonance, 0},
     {P::Envelope, 0},
     {P::Accent, 0},
     {P::FilterDrive, 0},
     {P::Release, 120},
     {P::DistortionDryWet, 0},
     {P::DelayDryWet, 0},
     {P::ReverbDryWet, 0},
     {P::Output, -7},
     {P::Octave, -1},
     {P::AmpAttack, 6},
     {P::AmpSustain, 100},
     {P::AmpEnvelopeMode, 1}},
    // 16  BASS Round
    {{P::Waveform, 2},
     {P::Cutoff, 700},
     {P::Resonance, 8},
     {P::Envelope, 0},
     {P::Accent, 0},
     {P::FilterDrive, 0},
     {P::Release, 160},
     {P::DistortionDrive, 12},
     {P::DistortionTone, 1500},
     {P::DistortionDryWet, 12},
     {P::DelayDryWet, 0},
     {P::ReverbDryWet, 0},
     {P::Output, -6},
     {P::Octave, -1},
     {P::AmpAttack, 10},
     {P::AmpDecay, 280},
     {P::AmpSustain, 80},
     {P::AmpEnvelopeMode, 1}},
    // 17  BASS Pluck
    {{P::Waveform, 2},
     {P::SubOscillator, 24},
     {P::Cutoff, 900},
     {P::Resonance, 0},
     {P::Envelope, 0},
     {P::Accent, 0},
     {P::SlideMode, 0},
     {P::FilterDrive, 0},
     {P::Release, 70},
     {P::DistortionDryWet, 0},
     {P::DelayDryWet, 0},
     {P::ReverbDryWet, 0},
     {P::Output, -6},
     {P::AmpAttack, 3},
     {P::AmpDecay, 300},
     {P::AmpSustain, 0},
     {P::AmpEnvelopeMode, 1}},
    // 18  BASS Glide
    {{P::Waveform, 2},        {P::Cutoff, 850},          {P::Resonance, 12},   {P::Envelope, 0},
     {P::Accent, 0},          {P::Glide, 140},           {P::FilterDrive, 0},  {P::Release, 180},
     {P::DistortionDrive, 9}, {P::DistortionDryWet, 14}, {P::DelaySync, 2},    {P::DelayDryWet, 7},
     {P::ReverbDryWet, 0},    {P::Output, -6},           {P::DelayFilters, 1}, {P::DelayLowCut, 250},
     {P::Octave, -1},         {P::AmpAttack, 5},         {P::AmpDecay, 210},   {P::AmpSustain, 85},
     {P::AmpEnvelopeMode, 1}},
    // 19  BASS Velvet
    {{P::Waveform, 2},
     {P::Cutoff, 1300},
     {P::Resonance, 0},
     {P::Envelope, 0},
     {P::Accent, 0},
     {P::FilterDrive, 0},
     {P::Release, 420},
     {P::DistortionDryWet, 0},
     {P::DelayDryWet, 0},
     {P::ReverbDryWet, 6},
     {P::Output, -5},
     {P::ReverbDecay, 1.6},
     {P::ReverbLowCut, 240},
     {P::ReverbHighCut, 2500},
     {P::Octave, -1},
     {P::AmpAttack, 130},
     {P::AmpDecay, 500},
     {P::AmpSustain, 68},
     {P::AmpEnvelopeMode, 1}},
    // 20  BASS Dirt
    {{P::Waveform, 2},
     {P::Cutoff, 620},
     {P::Resonance, 16},
     {P::Envelope, 0},
     {P::Accent, 0},
     {P::FilterDrive, 8},
     {P::Release, 95},
     {P::DistortionDrive, 22},
     {P::DistortionTone, 1800},
     {P::DistortionDryWet, 60},
     {P::DelayDryWet, 0},
     {P::ReverbDryWet, 0},
     {P::Output, -7},
     {P::Octave, -1},
     {P::AmpAttack, 4},
     {P::AmpSustain, 75},
     {P::AmpEnvelopeMode, 1}},
    // 21  MORPH Warehouse Rise
    {{P::Cutoff, 150},
     {P::Resonance, 65},
     {P::Envelope, 2.5},
     {P::DistortionDryWet, 10},
     {P::Morph, 25},
     {P::SpatialWidth, 140}},
    // 22  MORPH Razor Motion
    {{P::Cutoff, 210},
     {P::Resonance, 94},
     {P::Envelope, 3.1},
     {P::Decay, 125},
     {P::Accent, 92},
     {P::FilterDrive, 13},
     {P::DistortionDrive, 31},
     {P::DistortionTone, 9200},
     {P::DistortionDryWet, 72},
     {P::DelaySync, 4},
     {P::DelayDryWet, 15},
     {P::ReverbDryWet, 5},
     {P::Output, -14},
     {P::Morph, 45},
     {P::SpatialWidth, 165}},
    // 23  SPACE Acid Halo
    {{P::Cutoff, 800},
     {P::Resonance, 84},
     {P::Envelope, 3.8},
     {P::Decay, 470},
     {P::Glide, 95},
     {P::DistortionDryWet, 16},
     {P::DelayFeedback, 56},
     {P::DelayDryWet, 35},
     {P::ReverbSize, 72},
     {P::ReverbDryWet, 25},
     {P::Morph, 18},
     {P::SpatialWidth, 175},
     {P::SpatialPosition, -15},
     {P::SpatialDepth, 35}},
    // 24  SPACE BASS Orbit
    {{P::Waveform, 2},          {P::Cutoff, 620},         {P::Resonance, 16},
     {P::Envelope, 0},          {P::Accent, 0},           {P::FilterDrive, 8},
     {P::Release, 95},          {P::DistortionDrive, 22}, {P::DistortionTone, 1800},
     {P::DistortionDryWet, 60}, {P::DelayDryWet, 0},      {P::ReverbDryWet, 0},
     {P::Output, -9},           {P::Octave, -1},          {P::AmpAttack, 4},
     {P::AmpSustain, 75},       {P::AmpEnvelopeMode, 1},  {P::Morph, 20},
     {P::SpatialWidth, 170},    {P::SpatialDepth, 12}},
};

TEST(FactoryBank, EverySoundHoldsItsDesignedPlainValues) {
    for (std::size_t n = 0; n < kFactoryPresetCount; ++n) {
        double plain[kParamCount];
        std::copy(std::begin(kDesignDefaults), std::end(kDesignDefaults), plain);
        for (const Plain& s : kDesignedSettings[n])
            plain[index(s.id)] = s.value;
        const FactoryPreset& preset = factoryPresetBank()[n];
        for (std::size_t i = 0; i < kParamCount; ++i) {
            const ParamId id = paramAt(i);
            // Stored as the conversion of the plain value, which recognition relies on.
            EXPECT_EQ(preset.values[i], plainToNormalized(id, plain[i]))
                << preset.name << ", " << kParamSpecs[i].name << ": stored " << normalizedToPlain(id, preset.values[i])
                << ", designed " << plain[i];
        }
    }
}

TEST(CaptureSoundValues, KeepsSoundValuesAndResetsPerformanceControls) {
    ParamValues current;
    for (std::size_t i = 0; i < kParamCount; ++i)
        current[i] = 0.001 * double(i + 1);
    current[ParamId::Cutoff] = std::numeric_limits<double>::quiet_NaN();
    const ParamValues captured = captureSoundValues(current);
    for (std::size_t i = 0; i < kParamCount; ++i) {
        if (isPerformanceControl(paramAt(i))) {
            EXPECT_EQ(captured[i], normalizedDefaults()[i]) << i;
        } else if (paramAt(i) == ParamId::Cutoff) {
            EXPECT_TRUE(std::isnan(captured[i])); // left for the writer to refuse
        } else {
            EXPECT_EQ(captured[i], current[i]) << i;
        }
    }
}

} // namespace
} // namespace zorvane
