#include "params/param_specs.h"
#include "params/param_text.h"

#include <gtest/gtest.h>

#include <clocale>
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
