#include "effects/dsp_math.h"
#include "effects/effects_chain.h"
#include "params/param_specs.h"
#include "support/sounds.h"
#include "support/ulps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace zorvane {
namespace {

// Distance in representable doubles; both arguments finite.
std::uint64_t ulpDistance(double a, double b) {
    // Maps the doubles onto a monotonic integer line, -0 and +0 next to each other.
    const auto line = [](double d) {
        const auto i = std::bit_cast<std::int64_t>(d);
        return i < 0 ? std::numeric_limits<std::int64_t>::min() - i : i;
    };
    const std::int64_t ia = line(a), ib = line(b);
    return ia > ib ? static_cast<std::uint64_t>(ia - ib) : static_cast<std::uint64_t>(ib - ia);
}

// A dense linear sweep over the range audio reaches, plus logarithmically spaced
// magnitudes from subnormal to huge, plus the neighbours of every branch point.
std::vector<double> sweepArguments() {
    std::vector<double> xs;
    for (double x = -30.0; x <= 30.0; x += 1.0 / 4096.0)
        xs.push_back(x + 1e-9 * std::sin(x * 977.0));
    for (double e = -1074.0; e <= 1023.0; e += 0.01) {
        xs.push_back(std::exp2(e));
        xs.push_back(-std::exp2(e));
    }
    for (const double edge : {0x1p-28, 0.625, 22.0}) {
        double below = edge, above = edge;
        for (int i = 0; i < 64; ++i) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, 100.0);
            xs.insert(xs.end(), {below, above, -below, -above});
        }
        xs.insert(xs.end(), {edge, -edge});
    }
    return xs;
}

// Both forms of the fast tanh: libm's exponential, and expFast.
struct TanhForm {
    const char* name;
    double (*f)(double);
};
const TanhForm kTanhForms[] = {{"tanhFast", [](double x) { return tanhFast(x); }},
                               {"tanhExpFast", [](double x) { return tanhExpFast(x); }}};

TEST(TanhFast, StaysWithinTwoUlpOfLibmOverTheWholeLine) {
    for (const TanhForm& form : kTanhForms) {
        std::uint64_t worst = 0;
        double worstAt = 0.0;
        for (const double x : sweepArguments()) {
            const std::uint64_t d = ulpDistance(form.f(x), std::tanh(x));
            if (d > worst) {
                worst = d;
                worstAt = x;
            }
        }
        EXPECT_LE(worst, 2u) << form.name << " at x = " << worstAt;
    }
}

TEST(TanhFast, IsOddAndNeverLeavesTheUnitInterval) {
    for (const TanhForm& form : kTanhForms) {
        for (const double x : sweepArguments()) {
            const double t = form.f(x);
            ASSERT_EQ(form.f(-x), -t) << form.name << " " << x;
            ASSERT_LE(std::fabs(t), 1.0) << form.name << " " << x;
            // The output limiter scales tanh by its ceiling and must never pass it.
            ASSERT_LE(std::fabs(0.95 * t), 0.95) << form.name << " " << x;
        }
    }
}

TEST(TanhFast, SpecialValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    struct Case {
        double x;
        double expected;
    };
    const Case cases[] = {
        {0.0, 0.0},     {inf, 1.0},     {-inf, -1.0},
        {22.5, 1.0},    {-1e300, -1.0}, {tiny, tiny},
        {-tiny, -tiny}, {1e-20, 1e-20}, {std::numeric_limits<double>::max(), 1.0},
    };
    for (const TanhForm& form : kTanhForms) {
        for (const Case& c : cases)
            EXPECT_EQ(form.f(c.x), c.expected) << form.name << " " << c.x;

        EXPECT_TRUE(std::signbit(form.f(-0.0))) << form.name;
        EXPECT_FALSE(std::signbit(form.f(0.0))) << form.name;
        EXPECT_TRUE(std::isnan(form.f(std::numeric_limits<double>::quiet_NaN()))) << form.name;
        EXPECT_TRUE(std::isnan(form.f(-std::numeric_limits<double>::quiet_NaN()))) << form.name;
    }
}

// Errors in units of the last place of the true value, worked out in long
// double (11 more bits than a double, so it resolves thousandths of an ulp).
using test::ulpsFrom;
using test::worstUlps;

constexpr long double kTwoPiLong = 6.283185307179586476925286766559005768L;

// Over every phase the modulation oscillators can reach (and well beyond): dense
// in [-3, 3], at and around every quarter turn (where the folding switches and
// the sine is 0 or 1), and at sizes up to 2^50 turns.
TEST(SinTurns, StaysWithinThreeUlpOfTheTrueSineEverywhere) {
    std::vector<double> ts;
    for (int i = -(3 << 18); i <= (3 << 18); ++i)
        ts.push_back(i / 262144.0 + 1e-9 * std::sin(i * 0.37));
    for (int q = -12; q <= 12; ++q) {
        double below = q * 0.25, above = q * 0.25;
        for (int i = 0; i < 40; ++i) {
            below = std::nextafter(below, -10.0);
            above = std::nextafter(above, 10.0);
            ts.insert(ts.end(), {below, above});
        }
        ts.push_back(q * 0.25);
    }
    for (double e = -60.0; e <= 50.0; e += 0.125)
        ts.insert(ts.end(), {std::exp2(e) * 1.0001, -std::exp2(e) * 1.0003});
    double worst = 0.0, worstAt = 0.0;
    for (const double t : ts) {
        // sin(2 pi t) = sin(2 pi r) for r = t less a whole number, and folded about a
        // quarter turn, both exact: the long double 2 pi times a large or a half-turn
        // argument would blur the sine near its zeros.
        long double r = static_cast<long double>(t) - std::round(static_cast<long double>(t));
        if (std::fabs(r) > 0.25L) r = (r > 0.0L ? 0.5L : -0.5L) - r;
        const long double truth = std::sin(kTwoPiLong * r);
        const double got = sinTurns(t);
        if (truth == 0.0L) {
            ASSERT_EQ(got, 0.0) << t;
            continue;
        }
        const double e = ulpsFrom(got, truth);
        if (e > worst) {
            worst = e;
            worstAt = t;
        }
        // Never further from the sine than the library's sine of the rounded 2 pi t is.
        ASSERT_LE(std::fabs(got - std::sin(kTwoPi * t)), 7e-16 + 1.2e-15 * std::fabs(t)) << t;
    }
    EXPECT_LE(worst, 3.0) << "at t = " << worstAt;
}

// Over every positive double: each binade from the smallest subnormal to the
// largest, with mantissas at and around the fold at sqrt 2 and a sweep
// between, and densely around 1, where the logarithm crosses zero.
TEST(Log2Fast, StaysWithinThreeUlpOfTheTrueLogarithmForEveryPositiveDouble) {
    std::vector<double> xs;
    for (int e = -1074; e <= 1023; ++e) {
        for (const double m : {1.0, 1.1, 1.25, 1.4142135623730949, 1.4142135623730951, 1.4142135623730954, 1.5, 1.75,
                               1.9999999999999998}) {
            const double x = std::ldexp(m, e);
            if (x > 0.0 && std::isfinite(x)) xs.push_back(x);
        }
    }
    for (int i = 1; i < 200000; ++i) {
        xs.push_back(0.5 + 1.5 * i / 200000.0);
        xs.push_back(1.0 + (i - 100000) * 1e-12);
    }
    double worst = 0.0, worstAt = 0.0;
    for (const double x : xs) {
        const long double truth = std::log2(static_cast<long double>(x));
        const double got = log2Fast(x);
        if (truth == 0.0L) {
            ASSERT_EQ(got, 0.0) << x;
            continue;
        }
        const double e = ulpsFrom(got, truth);
        if (e > worst) {
            worst = e;
            worstAt = x;
        }
    }
    EXPECT_LE(worst, 3.0) << "at x = " << worstAt;
}

// Over the whole range where 2^x is a normal double, densely and at every half.
TEST(Exp2Fast, StaysWithinOneAndAHalfUlpOfTheTruePowerOverTheNormalRange) {
    std::vector<double> xs;
    for (int i = -2044; i <= 2046; ++i)
        xs.insert(xs.end(), {i * 0.5, std::nextafter(i * 0.5, -2000.0), std::nextafter(i * 0.5, 2000.0)});
    for (int i = -400000; i <= 400000; ++i)
        xs.push_back(i * 1e-4 + 1e-9 * std::sin(i * 0.1));
    std::erase_if(xs, [](double x) { return x < -1022.0 || x >= 1024.0; });
    const auto worst = worstUlps(
        xs, [](double x) { return exp2Fast(x); }, [](double x) { return std::exp2(static_cast<long double>(x)); });
    EXPECT_LE(worst.ulps, 1.5) << "at x = " << worst.at;
}

// expFast over its whole range: dense where tanh takes it (1.25 to 44), at the
// neighbours of every point where the nearest 32nd of ln 2 changes (r is largest
// there, and either n may be taken), and sparse out to +-708.
TEST(ExpFast, StaysWithinOnePointOneUlpOfTheTrueExponential) {
    std::vector<double> xs;
    for (int i = -200000; i <= 200000; ++i)
        xs.push_back(i * 0.00354 + 1e-9 * std::sin(i * 0.1));
    for (int i = 0; i <= 1000000; ++i)
        xs.push_back(1.25 + i * 42.75e-6);
    const long double ln2Over32 = 0.693147180559945309417232121458176568L / 32;
    for (int n = -32700; n <= 32700; n += 7) {
        const auto mid = static_cast<double>((n + 0.5L) * ln2Over32);
        xs.insert(xs.end(), {mid, std::nextafter(mid, -1000.0), std::nextafter(mid, 1000.0)});
    }
    const auto worst = worstUlps(
        xs, [](double x) { return expFast(x); }, [](double x) { return std::exp(static_cast<long double>(x)); });
    EXPECT_LE(worst.ulps, 1.1) << "at x = " << worst.at;
    EXPECT_EQ(expFast(0.0), 1.0);
}

// log10Fast over the positive doubles from 1e-300 to 1e300 (where it is
// log2Fast times a constant, whose full range is tested above), away from its
// zero at 1, and exp10Fast over its whole range, |y| <= 300, each point against
// the bound the rounding of y log2 10 allows it.
TEST(Log10AndExp10Fast, StayWithinTheirBoundsOverTheirWholeRanges) {
    double worstLog = 0.0, worstExp = 0.0, worstExpAt = 0.0;
    for (int i = 0; i <= 600000; ++i) {
        const double t = -1.0 + 2.0 * i / 600000.0;
        const double x = std::pow(10.0, 300.0 * t) * (1.0 + 1e-7 * std::sin(i * 0.3));
        const long double truth = std::log10(static_cast<long double>(x));
        if (std::fabs(static_cast<double>(truth)) > 1e-3) worstLog = std::fmax(worstLog, ulpsFrom(log10Fast(x), truth));
        const double y = 300.0 * t;
        const double excess = ulpsFrom(exp10Fast(y), std::pow(10.0L, static_cast<long double>(y))) - 3.5 * std::fabs(y);
        if (excess > worstExp) {
            worstExp = excess;
            worstExpAt = y;
        }
    }
    EXPECT_LE(worstLog, 4.0);
    EXPECT_LE(worstExp, 1.5) << "at y = " << worstExpAt;
}

TEST(WholeNumbers, RoundAndFloorMatchTheLibraryInEveryBit) {
    std::vector<double> xs = {0.0,
                              -0.0,
                              0.5,
                              -0.5,
                              1.5,
                              -1.5,
                              2.5,
                              -2.5,
                              0.49999999999999994,
                              -0.49999999999999994,
                              1e-300,
                              -1e-300,
                              4.9e-324,
                              -4.9e-324,
                              0x1p52,
                              -0x1p52,
                              0x1p53,
                              -0x1p53,
                              1e300,
                              -1e300,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    // Every half and its neighbours up to 2^53, and a dense sweep of ordinary sizes.
    for (double e = -60.0; e <= 54.0; e += 0.25) {
        for (const double sign : {1.0, -1.0}) {
            const double x = sign * std::exp2(e);
            const double half = std::floor(x) + 0.5;
            xs.insert(xs.end(), {x, std::nextafter(x, 0.0), std::nextafter(x, 2.0 * x), half, std::nextafter(half, 0.0),
                                 std::nextafter(half, 2.0 * half)});
        }
    }
    for (double x = -70.0; x <= 70.0; x += 1.0 / 1024.0)
        xs.push_back(x + 1e-7 * std::sin(x * 31.0));
    // MinGW-w64's std::round adds 0.5 and floors, which takes the largest double
    // below one half up to 1; glibc's does not. That value is held to its right
    // answer, not to such a library's.
    const double belowHalf = std::nextafter(0.5, 0.0);
    auto libraryRound = [&](double x) { return std::fabs(x) == belowHalf ? std::copysign(0.0, x) : std::round(x); };
    for (const double x : xs) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(roundHalfAway(x)), std::bit_cast<std::uint64_t>(libraryRound(x))) << x;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(floorWhole(x)), std::bit_cast<std::uint64_t>(std::floor(x))) << x;
    }
}

TEST(InputMemo, ReportsEveryChangeOfBits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    InputMemo<2> memo;
    struct Step {
        std::array<double, 2> inputs;
        bool changed;
    };
    const Step steps[] = {
        {{1.0, 2.0}, true},   // nothing remembered yet
        {{1.0, 2.0}, false},  //
        {{1.0, 3.0}, true},   // either input counts
        {{4.0, 3.0}, true},   //
        {{0.0, 3.0}, true},   //
        {{-0.0, 3.0}, true},  // the other zero is another input
        {{-0.0, 3.0}, false}, //
        {{nan, 3.0}, true},   //
        {{nan, 3.0}, false},  // the same NaN gives the same result
    };
    for (const Step& s : steps)
        EXPECT_EQ(memo.changed(s.inputs), s.changed) << s.inputs[0] << ", " << s.inputs[1];
    memo.forget();
    EXPECT_TRUE(memo.changed({nan, 3.0}));
}

// The effects skip a coefficient whose setting has not moved. Whatever the
// history of settings and rates, a chain must then sound exactly like a fresh
// one given only the final setting at the final rate.
class MemoisedCoefficients : public ::testing::Test {
protected:
    static constexpr double kTempo = 300.0; // a short synced delay, so the echoes come back within the render

    static ParamValues plainFrom(const ParamValues& normalized) {
        ParamValues plain{};
        for (std::size_t i = 0; i < kParamCount; ++i)
            plain[i] = normalizedToPlain(paramAt(i), normalized[i]);
        return plain;
    }
    static ParamValues engagedNormalized() {
        ParamValues n = normalizedDefaults();
        for (const auto& [id, plain] : test::kEverythingEngaged)
            n[id] = plainToNormalized(id, plain);
        return n;
    }
    static std::vector<Stereo> render(EffectsChain& chain) {
        const ParamValues targets = normalizedDefaults();
        std::vector<Stereo> out(28800); // 0.6 s at 48 kHz: several echoes at the fast tempo
        for (std::size_t n = 0; n < out.size(); ++n) {
            const double x = (n % 6000 < 3000 ? 0.6 : 0.0) * std::sin(0.013 * static_cast<double>(n));
            EXPECT_TRUE(chain.process(x, targets, 0.01, out[n])) << n;
        }
        return out;
    }
    static void expectSameSound(const std::vector<Stereo>& a, const std::vector<Stereo>& b) {
        ASSERT_EQ(a.size(), b.size());
        // Silence would match whatever the coefficients.
        double peak = 0.0;
        for (const Stereo& f : a)
            peak = std::max({peak, std::fabs(f.left), std::fabs(f.right)});
        ASSERT_GT(peak, 1e-3);
        for (std::size_t n = 0; n < a.size(); ++n) {
            ASSERT_EQ(a[n].left, b[n].left) << "sample " << n;
            ASSERT_EQ(a[n].right, b[n].right) << "sample " << n;
        }
    }
    static std::unique_ptr<EffectsChain> fresh(double rate, const ParamValues& plain) {
        auto chain = std::make_unique<EffectsChain>();
        chain->prepare(rate);
        chain->reset(normalizedDefaults());
        chain->updateCoefficients(plain, kTempo, normalizedDefaults());
        return chain;
    }
};

TEST_F(MemoisedCoefficients, FollowANewSampleRate) {
    const ParamValues plain = plainFrom(engagedNormalized());
    auto moved = fresh(44100.0, plain);
    moved->prepare(96000.0);
    moved->reset(normalizedDefaults());
    moved->updateCoefficients(plain, kTempo, normalizedDefaults());
    auto reference = fresh(96000.0, plain);
    expectSameSound(render(*moved), render(*reference));
}

TEST_F(MemoisedCoefficients, FollowEverySettingThatMoves) {
    const ParamValues engaged = engagedNormalized();
    for (std::size_t i = 0; i < kParamCount; ++i) {
        const ParamId id = paramAt(i);
        // The Haas delays and the mode glide from where the first setting put them, by design.
        if (id == ParamId::HaasLeftDelay || id == ParamId::HaasRightDelay || id == ParamId::SpatialMode) continue;
        SCOPED_TRACE(specOf(id).name);
        ParamValues moved = engaged;
        moved[id] = engaged[id] > 0.5 ? engaged[id] - 0.45 : engaged[id] + 0.45;
        auto chain = fresh(48000.0, plainFrom(engaged));
        chain->updateCoefficients(plainFrom(moved), kTempo, normalizedDefaults());
        expectSameSound(render(*chain), render(*fresh(48000.0, plainFrom(moved))));
    }
}

} // namespace
} // namespace zorvane
