#include "presets/factory_bank.h"

#include "params/param_specs.h"

#include <gtest/gtest.h>

#include <cmath>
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
