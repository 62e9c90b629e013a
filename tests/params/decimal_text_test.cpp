#include "params/decimal_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace zorvane {
namespace {

std::string fixedText(double v, int decimals) {
    std::string s;
    appendFixed(s, v, decimals);
    return s;
}

struct FixedCase {
    double value;
    int decimals;
    const char* text;
};

TEST(DecimalText, FixedRoundsTheExactBinaryValue) {
    const FixedCase cases[] = {
        // Exact ties go to the even digit.
        {0.5, 0, "0"},
        {1.5, 0, "2"},
        {2.5, 0, "2"},
        {-2.5, 0, "-2"},
        {0.25, 1, "0.2"},
        {0.75, 1, "0.8"},
        {0.125, 2, "0.12"},
        {0.375, 2, "0.38"},
        {1000.625, 2, "1000.62"},
        // Decimal "ties" that are not ties in binary round by the stored value.
        {2.675, 2, "2.67"}, // 2.67499999...
        {1.005, 2, "1.00"}, // 1.00499999...
        {0.35, 2, "0.35"},  // 0.34999999...
        {999.5, 0, "1000"}, // exact tie, to even
        {14.45, 1, "14.4"}, // 14.4499999...
        {0.15, 1, "0.1"},   // 0.1499999...
        {8.5, 0, "8"},
        // Signs, zero and magnitude.
        {-0.0, 0, "-0"},
        {-0.4, 0, "-0"},
        {-0.04, 1, "-0.0"},
        {0.0, 2, "0.00"},
        {20000.0, 0, "20000"},
        {1e20, 1, "100000000000000000000.0"},
        {4.9406564584124654e-324, 2, "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixedText(c.value, c.decimals), c.text) << c.value << " with " << c.decimals << " decimals";

    std::string appended = "x=";
    appendFixed(appended, 1.25, 1);
    EXPECT_EQ(appended, "x=1.2");
}

struct ReadCase {
    const char* text;
    double value;
    std::size_t consumed;
};

TEST(DecimalText, ReadsLikeTheCConversionWithoutHexadecimal) {
    const std::string manyZeros(400, '0');
    const std::string huge = "1" + manyZeros;
    const std::string tiny = "0." + manyZeros + "1";
    const std::string tinyAboveOne = "1" + manyZeros + "e-800";  // 1e-400
    const std::string hugeBelowOne = "0." + manyZeros + "1e800"; // 1e399
    const double inf = std::numeric_limits<double>::infinity();
    const ReadCase cases[] = {
        {"450", 450.0, 3},
        {"  +1.5e3x", 1500.0, 8},
        {"\t\n\v\f\r 7", 7.0, 7},
        {"-.5", -0.5, 3},
        {"1.", 1.0, 2},
        {"1e", 1.0, 1},
        {"1e+", 1.0, 1},
        {"2E-1 dB", 0.2, 4},
        {"0x400", 0.0, 1},
        {"0X1p3", 0.0, 1},
        {"1e999", inf, 5},
        {"-1e999", -inf, 6},
        {huge.c_str(), inf, huge.size()},
        {hugeBelowOne.c_str(), inf, hugeBelowOne.size()},
        {"1e-400", 0.0, 6},
        {tiny.c_str(), 0.0, tiny.size()},
        {tinyAboveOne.c_str(), 0.0, tinyAboveOne.size()},
        {"1e-310", 1e-310, 6}, // subnormal, still in range
        {"inf", inf, 3},
        {"-Infinity", -inf, 9},
        {"1e99999999999999999999", inf, 22},
    };
    for (const auto& c : cases) {
        double v = 123.0;
        EXPECT_EQ(readDecimal(c.text, v), c.consumed) << "'" << c.text << "'";
        EXPECT_EQ(v, c.value) << "'" << c.text << "'";
    }

    double negativeZero = 1.0;
    ASSERT_EQ(readDecimal("-1e-400", negativeZero), 7u);
    EXPECT_EQ(negativeZero, 0.0);
    EXPECT_TRUE(std::signbit(negativeZero));

    double nan = 0.0;
    EXPECT_EQ(readDecimal(" nan(12)", nan), 8u);
    EXPECT_TRUE(std::isnan(nan));
}

TEST(DecimalText, NoNumberConsumesNothingAndLeavesTheValue) {
    for (const char* text : {"", "   ", "+", "-", ".", "+-1", "++1", "-+1", "+ 1", "- 1", "e5", "x1", "in", "+.e1"}) {
        double v = 123.0;
        EXPECT_EQ(readDecimal(text, v), 0u) << "'" << text << "'";
        EXPECT_EQ(v, 123.0) << "'" << text << "'";
    }
    // The view's end bounds the read even where the buffer goes on.
    const char digits[] = "12345";
    double v = 0.0;
    EXPECT_EQ(readDecimal(std::string_view(digits, 2), v), 2u);
    EXPECT_EQ(v, 12.0);
}

// glibc's printf and strtod in the "C" locale are correctly rounded, which is
// the behaviour these conversions must reproduce on every platform.
TEST(DecimalText, MatchesGlibcOverManyValues) {
#ifndef __GLIBC__
    GTEST_SKIP() << "the reference conversions are glibc's";
#endif
    ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> magnitude(-3.0, 5.5);
    std::uniform_int_distribution<int> eighths(-160000, 160000);
    char reference[64];
    int mismatches = 0;
    for (int i = 0; i < 300000 && mismatches < 10; ++i) {
        // Half the values are random over the parameter ranges, half are
        // multiples of 1/8: exact ties at 0, 1 and 2 decimals.
        const double v =
            (i % 2) ? std::pow(10.0, magnitude(random)) * ((i % 4 == 1) ? -1.0 : 1.0) : eighths(random) / 8.0;
        for (int decimals = 0; decimals <= 2; ++decimals) {
            std::snprintf(reference, sizeof reference, "%.*f", decimals, v);
            const std::string text = fixedText(v, decimals);
            if (text != reference) {
                ++mismatches;
                ADD_FAILURE() << "%." << decimals << "f of " << v << ": '" << text << "' vs '" << reference << "'";
            }
            // Reading the shown text back gives what strtod gives.
            double back = 0.0;
            ASSERT_EQ(readDecimal(text, back), text.size()) << text;
            EXPECT_EQ(back, std::strtod(reference, nullptr)) << text;
        }
        // Shortest round-trip digits in scientific form: strtod and readDecimal agree to the bit.
        std::snprintf(reference, sizeof reference, "%.17g", v);
        double read = 0.0;
        ASSERT_EQ(readDecimal(reference, read), std::strlen(reference)) << reference;
        EXPECT_EQ(read, v) << reference;
    }
}

} // namespace
} // namespace zorvane
