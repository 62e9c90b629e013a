#include "params/param_specs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ParamTable, IdsUnitsAndShape) {
    EXPECT_EQ(kParamSpecs.size(), 85u);
    EXPECT_STREQ(specOf(ParamId::Cutoff).name, "Cutoff");
    EXPECT_STREQ(specOf(ParamId::GatorPattern).name, "Gator pattern");
    EXPECT_STREQ(specOf(ParamId::Morph).name, "MORPH");
    EXPECT_EQ(specOf(ParamId::Morph).unit, UnitId::Performance);
    EXPECT_EQ(specOf(ParamId::CompressorRatio).units, std::string(":1"));
    int continuous = 0;
    for (const ParamSpec& s : kParamSpecs) {
        EXPECT_LT(s.min, s.max) << s.name;
        EXPECT_GE(s.defaultValue, s.min) << s.name;
        EXPECT_LE(s.defaultValue, s.max) << s.name;
        EXPECT_GE(static_cast<int>(s.unit), 0);
        EXPECT_LT(static_cast<int>(s.unit), 14);
        if (s.logarithmic) {
            EXPECT_GT(s.min, 0.0) << s.name;
        }
        if (s.stepCount == 0) ++continuous;
    }
    EXPECT_EQ(continuous, 68);
}

TEST(ParamTable, PerformanceControlsAreExactly26To30) {
    for (std::size_t i = 0; i < kParamCount; ++i)
        EXPECT_EQ(isPerformanceControl(paramAt(i)), i >= 26 && i <= 30) << i;
}

struct ToPlainCase {
    ParamId id;
    double normalized;
    double plain;
};

TEST(ParamConversion, NormalizedToPlain) {
    const ToPlainCase cases[] = {
        {ParamId::Cutoff, 0.5, 30.0 * std::sqrt(14000.0 / 30.0)},
        {ParamId::Cutoff, 0.0, 30.0},
        {ParamId::Cutoff, 1.0, 14000.0},
        {ParamId::Transpose, 0.51, 0.0},
        {ParamId::Transpose, 0.5, 0.0},
        {ParamId::SlideMode, 0.75, 2.0}, // 1.5 rounds away from zero
        {ParamId::SlideMode, 0.25, 1.0}, // 0.5 rounds away from zero
        // raw 0.49999999999999994, the largest double below one half: a rounding
        // that adds 0.5 and floors (MinGW-w64's std::round) would give 1
        {ParamId::SlideMode, 0.24999999999999997, 0.0},
        {ParamId::Octave, 1.0 / 12.0, -3.0}, // raw -2.5 rounds to -3
        {ParamId::Cutoff, kNaN, 30.0},
        {ParamId::Cutoff, kInf, 30.0},
        {ParamId::Cutoff, -kInf, 30.0},
        {ParamId::Output, -0.2, -48.0},
        {ParamId::Output, 1.7, 0.0},
        {ParamId::SpatialPosition, 0.25, -50.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(normalizedToPlain(c.id, c.normalized), c.plain, 1e-9)
            << specOf(c.id).name << " at " << c.normalized;
}

struct ToNormalizedCase {
    ParamId id;
    double plain;
    double normalized;
};

TEST(ParamConversion, PlainToNormalized) {
    const ToNormalizedCase cases[] = {
        {ParamId::Cutoff, 450.0, 0.4406475},  {ParamId::Output, -12.0, 0.75},
        {ParamId::DelaySync, 3.0, 3.0 / 7.0}, {ParamId::FlangerFeedback, 40.0, 130.0 / 180.0},
        {ParamId::Cutoff, 20.0, 0.0},         {ParamId::Cutoff, 20000.0, 1.0},
        {ParamId::Cutoff, kNaN, 0.0},         {ParamId::SlideMode, 2.4, 1.0},
        {ParamId::Resonance, kInf, 1.0},      {ParamId::Resonance, -kInf, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(plainToNormalized(c.id, c.plain), c.normalized, 1e-7) << specOf(c.id).name << " at " << c.plain;
    // A plain value of 2.4 is not rounded on the way in, only on the way out.
    EXPECT_DOUBLE_EQ(plainToNormalized(ParamId::SlideMode, 2.0 * 0.6), 0.6);
    EXPECT_EQ(normalizedToPlain(ParamId::SlideMode, 0.6), 1.0);
}

TEST(ParamConversion, RoundTripIsCloseForEveryParameter) {
    for (std::size_t i = 0; i < kParamCount; ++i) {
        const ParamId id = paramAt(i);
        const ParamSpec& s = specOf(id);
        for (double n : {0.0, 0.13, 0.5, 0.77, 1.0}) {
            const double plain = normalizedToPlain(id, n);
            EXPECT_GE(plain, s.min);
            EXPECT_LE(plain, s.max);
            if (s.stepCount == 0) {
                EXPECT_NEAR(plainToNormalized(id, plain), n, 1e-12) << s.name;
            } else {
                EXPECT_EQ(plain, std::round(plain)) << s.name;
            }
        }
    }
}

TEST(ParamConversion, DefaultsAndSanitize) {
    const ParamValues& d = normalizedDefaults();
    for (std::size_t i = 0; i < kParamCount; ++i)
        EXPECT_NEAR(normalizedToPlain(paramAt(i), d[i]), kParamSpecs[i].defaultValue, 1e-9) << kParamSpecs[i].name;
    EXPECT_EQ(&normalizedDefaults(), &d);

    EXPECT_EQ(sanitizeNormalized(kNaN), 0.0);
    EXPECT_EQ(sanitizeNormalized(kInf), 0.0);
    EXPECT_EQ(sanitizeNormalized(-kInf), 0.0);
    EXPECT_EQ(sanitizeNormalized(1.5), 1.0);
    EXPECT_EQ(sanitizeNormalized(-0.25), 0.0);
    EXPECT_EQ(sanitizeNormalized(0.3), 0.3);
}

} // namespace
} // namespace zorvane
