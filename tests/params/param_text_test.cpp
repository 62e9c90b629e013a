#include "params/param_specs.h"
#include "params/param_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace zorvane {
namespace {

double n(ParamId id, double plain) { return plainToNormalized(id, plain); }

struct FormatCase {
    ParamId id;
    double plain;
    const char* text;
};

TEST(ParamText, FormatsEveryKindOfValue) {
    const FormatCase cases[] = {
        {ParamId::Cutoff, 450.0, "450 Hz"},
        {ParamId::Cutoff, 1350.0, "1.35 kHz"},
        {ParamId::Cutoff, 999.7, "1000 Hz"}, // the kHz switch tests the unrounded value
        {ParamId::Transpose, 12.0, "12 st"},
        {ParamId::Octave, 1.0, "+1 oct"},
        {ParamId::Octave, 0.0, "0 oct"},
        {ParamId::Octave, -2.0, "-2 oct"},
        {ParamId::SustainPedal, 1.0, "1 "},
        {ParamId::AllNotesOff, 0.0, "0 "},
        {ParamId::Bypass, 1.0, "1 "},
        {ParamId::ReverbDecay, 0.0, "AUTO"},
        {ParamId::ReverbDecay, 1.6, "1.6 s"},
        {ParamId::ReverbHighCut, 0.0, "OFF"},
        {ParamId::ReverbHighCut, 8500.0, "8.50 kHz"},
        {ParamId::CompressorRatio, 4.0, "4.0:1"},
        {ParamId::RateReduction, 4.0, "4.0 x"},
        {ParamId::PhaserRate, 0.35, "0.35 Hz"},
        {ParamId::SpatialPosition, -15.0, "15% L"},
        {ParamId::SpatialPosition, 100.0, "100% R"},
        {ParamId::SpatialPosition, 0.2, "CENTER"},
        {ParamId::Output, -12.0, "-12.0 dB"},
        {ParamId::Resonance, 78.0, "78 %"},
        {ParamId::Waveform, 3.0, "SQUARE"},
        {ParamId::SlideMode, 1.0, "LEGATO"},
        {ParamId::DelaySync, 6.0, "1/4 D"},
        {ParamId::DelaySync, 7.0, "1/8 T"},
        {ParamId::DelayLongSync, 0.0, "STANDARD"},
        {ParamId::ReverbModel, 1.0, "HALL"},
        {ParamId::GatorRate, 4.0, "1/16 T"},
        {ParamId::GatorPattern, 3.0, "BROKEN"},
        {ParamId::DelayFilters, 1.0, "FILTERS ON"},
        {ParamId::AmpEnvelopeMode, 0.0, "CLASSIC"},
        {ParamId::SpatialMode, 1.0, "HAAS"},
        {ParamId::MonoCheck, 0.0, "MONO CHECK: OFF"},
        {ParamId::Morph, 25.0, "25 %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatParamValue(c.id, n(c.id, c.plain)), c.text) << specOf(c.id).name;
}

// Every parameter's texts at a few plain values (its ends and a value between,
// every label of a list), one row per parameter in ID order, as the display
// rules give them.
struct ShownValue {
    double plain;
    const char* text;
};

struct ParameterTexts {
    ParamId id;
    std::vector<ShownValue> shown;
};

TEST(ParamText, EveryParameterShowsItsValuesAsDesigned) {
    const ParameterTexts rows[] = {
        {ParamId::Waveform, {{0, "SAW UP"}, {1, "SAW DOWN"}, {2, "SINE"}, {3, "SQUARE"}}},
        {ParamId::Transpose, {{-24, "-24 st"}, {24, "24 st"}, {12, "12 st"}, {0, "0 st"}}},
        {ParamId::SubOscillator, {{0, "0 %"}, {100, "100 %"}, {38, "38 %"}}},
        {ParamId::Cutoff, {{30, "30 Hz"}, {14000, "14.00 kHz"}, {450, "450 Hz"}, {1350, "1.35 kHz"}}},
        {ParamId::Resonance, {{0, "0 %"}, {100, "100 %"}, {78, "78 %"}}},
        {ParamId::Envelope, {{0, "0.0 oct"}, {6, "6.0 oct"}, {3.5, "3.5 oct"}}},
        {ParamId::Decay, {{35, "35 ms"}, {2500, "2500 ms"}, {240, "240 ms"}}},
        {ParamId::Accent, {{0, "0 %"}, {100, "100 %"}, {60, "60 %"}}},
        {ParamId::Glide, {{0, "0 ms"}, {400, "400 ms"}, {65, "65 ms"}}},
        {ParamId::SlideMode, {{0, "OFF"}, {1, "LEGATO"}, {2, "ALWAYS"}}},
        {ParamId::FilterDrive, {{0, "0.0 dB"}, {18, "18.0 dB"}, {4, "4.0 dB"}}},
        {ParamId::Release, {{8, "8 ms"}, {1200, "1200 ms"}, {55, "55 ms"}}},
        {ParamId::BitDepth, {{3, "3 bit"}, {16, "16 bit"}, {8, "8 bit"}}},
        {ParamId::RateReduction, {{1, "1.0 x"}, {48, "48.0 x"}, {4, "4.0 x"}}},
        {ParamId::CrusherDryWet, {{0, "0 %"}, {100, "100 %"}, {65, "65 %"}}},
        {ParamId::DistortionDrive, {{0, "0.0 dB"}, {36, "36.0 dB"}, {15, "15.0 dB"}}},
        {ParamId::DistortionTone, {{600, "600 Hz"}, {18000, "18.00 kHz"}, {7000, "7.00 kHz"}}},
        {ParamId::DistortionDryWet, {{0, "0 %"}, {100, "100 %"}, {20, "20 %"}}},
        {ParamId::DelayTime, {{40, "40 ms"}, {1500, "1500 ms"}, {320, "320 ms"}}},
        {ParamId::DelaySync, {{0, "FREE"}, {3, "1/8 D"}, {6, "1/4 D"}, {7, "1/8 T"}}},
        {ParamId::DelayFeedback, {{0, "0 %"}, {90, "90 %"}, {32, "32 %"}}},
        {ParamId::DelayDryWet, {{0, "0 %"}, {100, "100 %"}, {16, "16 %"}}},
        {ParamId::ReverbSize, {{0, "0 %"}, {100, "100 %"}, {45, "45 %"}}},
        {ParamId::ReverbDamping, {{0, "0 %"}, {100, "100 %"}, {60, "60 %"}}},
        {ParamId::ReverbDryWet, {{0, "0 %"}, {100, "100 %"}, {10, "10 %"}}},
        {ParamId::Output, {{-48, "-48.0 dB"}, {0, "0.0 dB"}, {-12, "-12.0 dB"}}},
        {ParamId::PitchBend, {{-2, "-2.0 st"}, {2, "2.0 st"}, {0, "0.0 st"}}},
        {ParamId::ModWheel, {{0, "0 %"}, {100, "100 %"}, {50, "50 %"}}},
        {ParamId::SustainPedal, {{0, "0 "}, {1, "1 "}}},
        {ParamId::AllNotesOff, {{0, "0 "}, {1, "1 "}}},
        {ParamId::Bypass, {{0, "0 "}, {1, "1 "}}},
        {ParamId::DelayLongSync, {{0, "STANDARD"}, {1, "1/2"}, {2, "3/4"}, {3, "1/1"}}},
        {ParamId::DelayPingPong, {{0, "0 %"}, {100, "100 %"}, {65, "65 %"}}},
        {ParamId::DelayStereoWidth, {{0, "0 %"}, {200, "200 %"}, {150, "150 %"}}},
        {ParamId::DelayFilters, {{0, "FILTERS OFF"}, {1, "FILTERS ON"}}},
        {ParamId::DelayLowCut, {{20, "20 Hz"}, {1500, "1.50 kHz"}, {180, "180 Hz"}}},
        {ParamId::DelayHighCut, {{1000, "1.00 kHz"}, {20000, "20.00 kHz"}, {7000, "7.00 kHz"}}},
        {ParamId::DelaySaturation, {{0, "0.0 dB"}, {18, "18.0 dB"}, {6, "6.0 dB"}}},
        {ParamId::DelayDucking, {{0, "0 %"}, {100, "100 %"}, {45, "45 %"}}},
        {ParamId::DelayDuckRelease, {{50, "50 ms"}, {1000, "1000 ms"}, {220, "220 ms"}}},
        {ParamId::DelayModulationDepth, {{0, "0.0 ms"}, {15, "15.0 ms"}, {1.8, "1.8 ms"}}},
        {ParamId::DelayModulationRate, {{0.05, "0.05 Hz"}, {5, "5.00 Hz"}, {0.3, "0.30 Hz"}}},
        {ParamId::ReverbModel, {{0, "ROOM"}, {1, "HALL"}, {2, "PLATE"}}},
        {ParamId::ReverbPreDelay, {{0, "0.0 ms"}, {200, "200.0 ms"}, {28, "28.0 ms"}}},
        {ParamId::ReverbDecay, {{0, "AUTO"}, {20, "20.0 s"}, {1.6, "1.6 s"}}},
        {ParamId::ReverbDiffusion, {{0, "0 %"}, {100, "100 %"}, {50, "50 %"}}},
        {ParamId::ReverbStereoWidth, {{0, "0 %"}, {200, "200 %"}, {145, "145 %"}}},
        {ParamId::ReverbLowCut, {{0, "OFF"}, {2000, "2.00 kHz"}, {320, "320 Hz"}}},
        {ParamId::ReverbHighCut, {{0, "OFF"}, {20000, "20.00 kHz"}, {8500, "8.50 kHz"}}},
        {ParamId::ReverbModulationDepth, {{0, "0 %"}, {100, "100 %"}, {18, "18 %"}}},
        {ParamId::ReverbModulationRate, {{0.05, "0.05 Hz"}, {2, "2.00 Hz"}, {0.4, "0.40 Hz"}}},
        {ParamId::ReverbEarlyReflections, {{0, "0 %"}, {100, "100 %"}, {30, "30 %"}}},
        {ParamId::Octave, {{-3, "-3 oct"}, {3, "+3 oct"}, {0, "0 oct"}, {1, "+1 oct"}}},
        {ParamId::AmpAttack, {{1, "1 ms"}, {2000, "2000 ms"}, {2, "2 ms"}}},
        {ParamId::AmpDecay, {{10, "10 ms"}, {5000, "5000 ms"}, {180, "180 ms"}}},
        {ParamId::AmpSustain, {{0, "0 %"}, {100, "100 %"}, {70, "70 %"}}},
        {ParamId::AmpEnvelopeMode, {{0, "CLASSIC"}, {1, "ADSR"}}},
        {ParamId::Morph, {{0, "0 %"}, {100, "100 %"}, {25, "25 %"}}},
        {ParamId::SpatialWidth, {{0, "0 %"}, {200, "200 %"}, {170, "170 %"}}},
        {ParamId::SpatialPosition, {{-100, "100% L"}, {100, "100% R"}, {0, "CENTER"}, {-15, "15% L"}}},
        {ParamId::SpatialDepth, {{0, "0 %"}, {100, "100 %"}, {35, "35 %"}}},
        {ParamId::SpatialDryWet, {{0, "0 %"}, {100, "100 %"}, {50, "50 %"}}},
        {ParamId::SpatialMode, {{0, "M/S SAFE"}, {1, "HAAS"}}},
        {ParamId::HaasLeftDelay, {{0, "0.0 ms"}, {30, "30.0 ms"}, {3, "3.0 ms"}}},
        {ParamId::HaasRightDelay, {{0, "0.0 ms"}, {30, "30.0 ms"}, {12, "12.0 ms"}}},
        {ParamId::MonoCheck, {{0, "MONO CHECK: OFF"}, {1, "MONO CHECK: ON"}}},
        {ParamId::PhaserRate, {{0.02, "0.02 Hz"}, {8, "8.00 Hz"}, {0.35, "0.35 Hz"}}},
        {ParamId::PhaserDepth, {{0, "0 %"}, {100, "100 %"}, {70, "70 %"}}},
        {ParamId::PhaserFeedback, {{0, "0 %"}, {85, "85 %"}, {35, "35 %"}}},
        {ParamId::PhaserDryWet, {{0, "0 %"}, {100, "100 %"}, {50, "50 %"}}},
        {ParamId::FlangerRate, {{0.02, "0.02 Hz"}, {8, "8.00 Hz"}, {0.18, "0.18 Hz"}}},
        {ParamId::FlangerDepth, {{0.1, "0.1 ms"}, {8, "8.0 ms"}, {3, "3.0 ms"}}},
        {ParamId::FlangerFeedback, {{-90, "-90 %"}, {90, "90 %"}, {40, "40 %"}}},
        {ParamId::FlangerDryWet, {{0, "0 %"}, {100, "100 %"}, {40, "40 %"}}},
        {ParamId::CompressorThreshold, {{-48, "-48.0 dB"}, {0, "0.0 dB"}, {-18, "-18.0 dB"}}},
        {ParamId::CompressorRatio, {{1, "1.0:1"}, {20, "20.0:1"}, {4, "4.0:1"}}},
        {ParamId::CompressorAttack, {{0.1, "0.1 ms"}, {100, "100.0 ms"}, {10, "10.0 ms"}}},
        {ParamId::CompressorRelease, {{10, "10 ms"}, {1500, "1500 ms"}, {120, "120 ms"}}},
        {ParamId::CompressorMakeup, {{0, "0.0 dB"}, {18, "18.0 dB"}, {6, "6.0 dB"}}},
        {ParamId::CompressorDryWet, {{0, "0 %"}, {100, "100 %"}, {80, "80 %"}}},
        {ParamId::GatorRate, {{0, "1/4"}, {2, "1/8 T"}, {4, "1/16 T"}, {5, "1/32"}}},
        {ParamId::GatorDepth, {{0, "0 %"}, {100, "100 %"}, {70, "70 %"}}},
        {ParamId::GatorGateLength, {{5, "5 %"}, {95, "95 %"}, {50, "50 %"}}},
        {ParamId::GatorSmoothing, {{0.2, "0.2 ms"}, {25, "25.0 ms"}, {3, "3.0 ms"}}},
        {ParamId::GatorPattern, {{0, "PULSE"}, {1, "OFFBEAT"}, {2, "TRANCE"}, {3, "BROKEN"}}},
    };
    ASSERT_EQ(std::size(rows), kParamCount);
    for (std::size_t i = 0; i < kParamCount; ++i) {
        ASSERT_EQ(index(rows[i].id), i) << "row " << i;
        for (const ShownValue& v : rows[i].shown)
            EXPECT_EQ(formatParamValue(rows[i].id, n(rows[i].id, v.plain)), v.text)
                << kParamSpecs[i].name << " at " << v.plain;
    }
}

TEST(ParamText, NonFiniteValuesShowWhatTheEnginePlays) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(formatParamValue(ParamId::MonoCheck, nan), "MONO CHECK: OFF");
    EXPECT_EQ(formatParamValue(ParamId::AmpEnvelopeMode, nan), "CLASSIC");
    EXPECT_EQ(formatParamValue(ParamId::Cutoff, nan), "30 Hz");
}

TEST(ParamText, EveryValueFormatsShortAndNonEmpty) {
    for (std::size_t i = 0; i < kParamCount; ++i)
        for (double x : {0.0, 0.3, 0.5, 1.0}) {
            const std::string t = formatParamValue(paramAt(i), x);
            EXPECT_FALSE(t.empty());
            EXPECT_LT(t.size(), 64u);
        }
}

TEST(ParamText, FormattingIgnoresTheProcessLocale) {
    // Every text as the "C" locale shows it, then again under a decimal comma.
    std::vector<std::string> inC;
    for (std::size_t i = 0; i < kParamCount; ++i)
        for (double x : {0.0, 0.137, 0.5, 0.861, 1.0})
            inC.push_back(formatParamValue(paramAt(i), x));

    struct RestoreLocale {
        std::string saved = std::setlocale(LC_NUMERIC, nullptr);
        ~RestoreLocale() { std::setlocale(LC_NUMERIC, saved.c_str()); }
    } restore;
    // glibc's names, then the Windows C runtime's.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") &&
        !std::setlocale(LC_NUMERIC, "German_Germany.1252"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    ASSERT_STRNE(std::localeconv()->decimal_point, ".");
    EXPECT_EQ(formatParamValue(ParamId::Cutoff, n(ParamId::Cutoff, 1350.0)), "1.35 kHz");
    EXPECT_EQ(parseParamText(ParamId::Output, "-6.5 dB").value_or(-1), n(ParamId::Output, -6.5));
    EXPECT_EQ(parseParamText(ParamId::PhaserRate, "0,35 Hz").value_or(-1), n(ParamId::PhaserRate, 0.0));
    std::size_t k = 0;
    for (std::size_t i = 0; i < kParamCount; ++i)
        for (double x : {0.0, 0.137, 0.5, 0.861, 1.0})
            EXPECT_EQ(formatParamValue(paramAt(i), x), inC[k++]) << specOf(paramAt(i)).name << " at " << x;
}

struct ParseCase {
    ParamId id;
    const char* text;
    double plain;
};

TEST(ParamText, ParsesWordsNumbersAndUnits) {
    const ParseCase cases[] = {
        {ParamId::Cutoff, "1.2 kHz", 1200.0},
        {ParamId::Cutoff, "1.2 khz", 1200.0},
        {ParamId::Cutoff, "1.2 KHZ", 30.0}, // upper case is not kHz: 1.2 Hz, clamped
        {ParamId::Cutoff, "  450", 450.0},
        {ParamId::Cutoff, "\t\n 450", 450.0},
        {ParamId::Cutoff, "+450Hz", 450.0},
        {ParamId::Cutoff, "+.5e3", 500.0},
        {ParamId::SpatialPosition, "20 L", -20.0},
        {ParamId::SpatialPosition, "-20 R", 20.0},
        {ParamId::SpatialPosition, "-20", -20.0},
        {ParamId::SpatialPosition, "CENTER", 0.0},
        {ParamId::Waveform, "2", 2.0},
        {ParamId::Waveform, "SAW", 0.0},
        {ParamId::Waveform, "SQUARE", 3.0},
        {ParamId::DelayLongSync, "3/4", 2.0},
        {ParamId::ReverbModel, "PLATE", 2.0},
        {ParamId::ReverbDecay, "AUTO", 0.0},
        {ParamId::ReverbLowCut, "OFF", 0.0},
        {ParamId::Output, "-6 dB", -6.0},
        {ParamId::Output, "1e1", 0.0},
        {ParamId::Transpose, "12 st", 12.0},
        {ParamId::DelayTime, "1e3 ms", 1000.0},
        {ParamId::Output, "-5e dB", -5.0}, // an exponent without digits is text after the number
        // Decimal only, as on every platform: the 0 is the number, "x400" trailing text.
        {ParamId::Cutoff, "0x400", 30.0},
        {ParamId::Output, "-0x1p3", 0.0},
        {ParamId::RateReduction, "4x", 4.0},
        {ParamId::Cutoff, "1e-400", 30.0}, // underflows to a finite 0, then clamps
        {ParamId::Output, "-1e-400 dB", 0.0},
    };
    for (const auto& c : cases) {
        const auto v = parseParamText(c.id, c.text);
        ASSERT_TRUE(v.has_value()) << specOf(c.id).name << " '" << c.text << "'";
        EXPECT_NEAR(*v, n(c.id, c.plain), 1e-12) << specOf(c.id).name << " '" << c.text << "'";
    }
}

TEST(ParamText, ListWordsReturnTheirOwnNormalisedValues) {
    EXPECT_DOUBLE_EQ(parseParamText(ParamId::GatorRate, "1/8 T").value(), 2.0 / 5.0);
    EXPECT_DOUBLE_EQ(parseParamText(ParamId::DelaySync, "1/8 T").value(), 1.0);
    EXPECT_DOUBLE_EQ(parseParamText(ParamId::DelaySync, "1/8 D").value(), 3.0 / 7.0);
    EXPECT_DOUBLE_EQ(parseParamText(ParamId::SlideMode, "LEGATO").value(), 0.5);
    EXPECT_DOUBLE_EQ(parseParamText(ParamId::DelayFilters, "FILTERS ON").value(), 1.0);
    EXPECT_DOUBLE_EQ(parseParamText(ParamId::AmpEnvelopeMode, "ADSR").value(), 1.0);
    EXPECT_DOUBLE_EQ(parseParamText(ParamId::MonoCheck, "MONO CHECK: ON").value(), 1.0);
    EXPECT_DOUBLE_EQ(parseParamText(ParamId::SpatialMode, "M/S SAFE").value(), 0.0);
    EXPECT_DOUBLE_EQ(parseParamText(ParamId::GatorPattern, "TRANCE").value(), 2.0 / 3.0);
}

TEST(ParamText, RejectsTextWithoutAFiniteNumber) {
    const std::pair<ParamId, const char*> cases[] = {
        {ParamId::Cutoff, ""},         {ParamId::Cutoff, "   "},    {ParamId::Cutoff, "nan"},
        {ParamId::Cutoff, "inf"},      {ParamId::Cutoff, "-inf"},   {ParamId::Cutoff, "1e999"},
        {ParamId::Waveform, "saw up"}, {ParamId::Waveform, "Sine"}, {ParamId::GatorRate, "T 1/64"},
        {ParamId::Output, "dB"},       {ParamId::Output, "+-3"},    {ParamId::SlideMode, "legato"},
        {ParamId::Output, "++3"},      {ParamId::Output, "+ 3"},    {ParamId::Output, "-+3"},
        {ParamId::Output, "+1e999"},   {ParamId::Output, "-1e999"}, {ParamId::Output, "infinity"},
        {ParamId::Output, "-NAN"},     {ParamId::Output, "+nan"},   {ParamId::Output, "."},
    };
    for (const auto& [id, text] : cases)
        EXPECT_FALSE(parseParamText(id, text).has_value()) << "'" << text << "'";
}

TEST(ParamText, EveryDisplayedTextParsesBackToTheSameText) {
    for (std::size_t i = 0; i < kParamCount; ++i) {
        const ParamId id = paramAt(i);
        for (double x : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            const std::string shown = formatParamValue(id, x);
            const auto back = parseParamText(id, shown);
            ASSERT_TRUE(back.has_value()) << specOf(id).name << " '" << shown << "'";
            EXPECT_EQ(formatParamValue(id, *back), shown) << specOf(id).name;
        }
    }
}

} // namespace
} // namespace zorvane
