#pragma once

// Every result here is meant to be the same bits wherever the code runs, and
// that has been checked on these two targets only (IEEE doubles in vector
// registers, no fused multiply-add: the build states -ffp-contract=off).
#if !defined(__x86_64__) && !defined(_M_X64) && !defined(__aarch64__) && !defined(_M_ARM64)
#error "Zorvane's numerics are known on x86-64 and AArch64 only"
#endif

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace zorvane {

// Hyperbolic tangent for the audio path, within 2 ulp of libm's tanh over the
// whole real line and about twice as fast: glibc's tanh goes through expm1,
// which dominated the per-sample cost of the ladder and the saturators.
//  - |x| < 2^-28: x itself, the correctly rounded value (tanh x = x - x^3/3...);
//  - |x| < 0.625: x + x z P(z) / Q(z), z = x^2, a rational fit of the odd part
//    (no cancellation: the correction term stays below a third of x);
//  - 0.625 <= |x| <= 22: 1 - 2 / (exp(2|x|) + 1) with the sign of x; at the
//    switch point tanh is 0.55, so the subtraction from 1 loses at most a bit;
//  - |x| > 22 (and infinities): +-1, where tanh is 1 in double precision anyway.
// The quotient 2 / (exp + 1) is never negative, so the result never exceeds 1
// in magnitude: gains times tanhFast stay within their bounds. NaN gives NaN
// (it fails every comparison and falls through to the rational branch); -0
// stays -0 through the small-argument branch, where the rational form would
// add +0 to it.
// Coefficients of tanhFast's rational branch, x + x z P(z) / Q(z):
// P(z) = (p0 z - p1) z - p2, Q(z) = ((z + q0) z + q1) z + q2.
inline constexpr double kTanhRational[6] = {-9.64399179425052238628E-1, 9.92877231001918586564E1,
                                            1.61468768441708447952E3,   1.12811678491632931402E2,
                                            2.23548839060100448583E3,   4.84406305325125486048E3};

// The rational branch, for a double or a pair of them (one arithmetic for
// both); `k` is kTanhRational in the type of x.
template <class T> inline T tanhRational(T x, const T* k) {
    const T z = x * x;
    const T p = (k[0] * z - k[1]) * z - k[2];
    const T q = ((z + k[3]) * z + k[4]) * z + k[5];
    return x + x * z * (p / q);
}

inline double tanhFast(double x) {
    const double a = std::fabs(x);
    if (a >= 0.625) {
        const double t = a > 22.0 ? 1.0 : 1.0 - 2.0 / (std::exp(2.0 * a) + 1.0);
        return x < 0.0 ? -t : t;
    }
    if (a < 0x1p-28) return x;
    return tanhRational(x, kTanhRational);
}

// e^x for |x| <= 708, within 1.1 ulp, without the call into the maths library
// (glibc's exp and its wrapper cost about 50 instructions a call): x = (32 k + j)
// ln2 / 32 + r with n = 32 k + j the nearest whole number to 32 x / ln2 and |r| <=
// ln2 / 64, so e^x = 2^k 2^(j/32) e^r, with e^r - 1 a Taylor polynomial of degree 6
// (its remainder is below 4e-18). ln2 / 32 is split in two, the first with 37
// significant bits, so that n times it is exact for every n that can occur.
inline constexpr double kExp2Thirtyseconds[32] = {1.0,
                                                  1.0218971486541166,
                                                  1.0442737824274138,
                                                  1.0671404006768237,
                                                  1.0905077326652577,
                                                  1.1143867425958924,
                                                  1.1387886347566916,
                                                  1.1637248587775775,
                                                  1.189207115002721,
                                                  1.215247359980469,
                                                  1.241857812073484,
                                                  1.2690509571917332,
                                                  1.2968395546510096,
                                                  1.3252366431597413,
                                                  1.3542555469368927,
                                                  1.383909881963832,
                                                  1.4142135623730951,
                                                  1.4451808069770467,
                                                  1.4768261459394993,
                                                  1.5091644275934228,
                                                  1.5422108254079407,
                                                  1.5759808451078865,
                                                  1.6104903319492543,
                                                  1.645755478153965,
                                                  1.681792830507429,
                                                  1.718619298122478,
                                                  1.7562521603732995,
                                                  1.7947090750031072,
                                                  1.8340080864093424,
                                                  1.8741676341103,
                                                  1.9152065613971474,
                                                  1.9571441241754002}; // 2^(j/32), correctly rounded (mpmath, 200 bits)
inline double expFast(double x) {
    constexpr double kWhole = 0x1.8p52;
    constexpr double kThirtytwoOverLn2 = 46.16624130844683;
    constexpr double kLn2OverThirtytwoHigh = 0.021660849392446835; // 37 significant bits
    constexpr double kLn2OverThirtytwoLow = 5.145609244655338e-14;
    const double n = (x * kThirtytwoOverLn2 + kWhole) - kWhole; // nearest whole number, exactly
    const double r = (x - n * kLn2OverThirtytwoHigh) - n * kLn2OverThirtytwoLow;
    const double p =
        r + r * r *
                (0.5 + r * (0.16666666666666666 +
                            r * (0.041666666666666664 + r * (0.008333333333333333 + r * 0.001388888888888889))));
    const auto i = static_cast<std::int64_t>(n);
    const double t = kExp2Thirtyseconds[i & 31];
    const double scale = std::bit_cast<double>(static_cast<std::uint64_t>((i >> 5) + 1023) << 52);
    return (t + t * p) * scale;
}

// tanhFast with expFast in its large-argument branch: within 2 ulp of libm's tanh
// too, and never above 1 in magnitude, for the saturators that run per sample.
inline double tanhExpFast(double x) {
    const double a = std::fabs(x);
    if (a >= 0.625) {
        const double t = a > 22.0 ? 1.0 : 1.0 - 2.0 / (expFast(2.0 * a) + 1.0);
        return x < 0.0 ? -t : t;
    }
    if (a < 0x1p-28) return x;
    return tanhRational(x, kTanhRational);
}

// std::round and std::floor, bit for bit (signed zeros, infinities and NaN
// included), without the call into the maths library: this baseline x86-64
// build has no rounding instruction, and libm's round alone cost the gator
// about as much as the rest of its step. Below 2^52 in size the conversion to
// a 64-bit integer truncates exactly; from there on every double is whole.
inline double roundHalfAway(double x) {
    if (!(std::fabs(x) < 0x1p52)) return x;
    double t = static_cast<double>(static_cast<std::int64_t>(x));
    // x - t is exact: the fraction that the truncation dropped.
    if (std::fabs(x - t) >= 0.5) t += x < 0.0 ? -1.0 : 1.0;
    return std::copysign(t, x);
}

inline double floorWhole(double x) {
    if (!(std::fabs(x) < 0x1p52)) return x;
    const double t = static_cast<double>(static_cast<std::int64_t>(x));
    return std::copysign(t > x ? t - 1.0 : t, x);
}

// sin(pi/2 u) and cos(pi/2 u) for |u| <= 1: near-minimax polynomials in u^2
// (Chebyshev fits of degree 9 and 10, made with mpmath at 50 digits), highest
// power first; the sine's u term is pi/2 split in two doubles (its last two
// entries) so that the leading term keeps its precision.
inline constexpr double kSinQuarter[11] = {-4.2502807923692647e-14, 6.064254026315552e-12,   -6.6880036321567917e-10,
                                           5.6921726984781161e-08,  -3.5988432342295587e-06, 0.0001604411847870968,
                                           -0.0046817541353186476,  0.079692626246167048,    -0.64596409750624628,
                                           1.5707963267948966,      6.123233995736766e-17};

// For a double or a pair of them; `k` is kSinQuarter in the type of u.
template <class T> inline T sinQuarterKernel(T u, const T* k) {
    const T z = u * u;
    T p = k[0];
    for (int i = 1; i < 9; ++i)
        p = p * z + k[i];
    return k[9] * u + (k[10] * u + u * (z * p));
}

// sin(2 pi t) for |t| < 2^51, within 3 ulp (7e-16): the modulation oscillators'
// sine of a phase in turns, at a quarter of the cost of std::sin (2 pi t is
// never rounded, so it is also closer to the true sine than
// std::sin(kTwoPi * t)). Every reduction step is exact: t less its nearest whole
// number lies in [-1/2, 1/2] (adding and taking away 1.5 x 2^52 rounds to a
// whole number in the current rounding mode, round to nearest), folds into
// [-1/4, 1/4] by sin(pi - a) = sin a, and is scaled by 4.
inline double sinTurns(double t) {
    constexpr double kWhole = 0x1.8p52;
    double r = t - ((t + kWhole) - kWhole);
    if (r > 0.25)
        r = 0.5 - r;
    else if (r < -0.25)
        r = -0.5 - r;
    return sinQuarterKernel(4.0 * r, kSinQuarter);
}

// log2 of a positive finite x, within 3 ulp: x = 2^e m with m in [1/sqrt 2,
// sqrt 2), log2 m = s P(s^2) for s = (m - 1) / (m + 1) (a Chebyshev fit of
// degree 7 in s^2, made with mpmath at 50 digits). For the compressor's level
// in decibels, per sample.
inline constexpr double kLog2Series[8] = {0.2136589569431927,  0.22091308423117681, 0.26233435250418302,
                                          0.32059853491395984, 0.41219858584090052, 0.57707801634552025,
                                          0.96179669392598977, 2.8853900817779268};
inline double log2Fast(double x) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    int e = static_cast<int>(bits >> 52) - 1023;
    if (e == -1023) { // subnormal: scale into the normal range first
        bits = std::bit_cast<std::uint64_t>(x * 0x1p54);
        e = static_cast<int>(bits >> 52) - 1023 - 54;
    }
    double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull); // [1, 2)
    if (m > 1.4142135623730951) {
        m *= 0.5; // exact
        ++e;
    }
    const double s = (m - 1.0) / (m + 1.0);
    const double z = s * s;
    double p = kLog2Series[0];
    for (int i = 1; i < 8; ++i)
        p = p * z + kLog2Series[i];
    return static_cast<double>(e) + s * p;
}

// 2^x for |x| <= 1000 (0 below -1074, infinity above 1024 in between), within
// 1.5 ulp: x = n + f with n whole and |f| <= 1/2, 2^f a Chebyshev fit of degree
// 11 (mpmath, 50 digits), 2^n put into the exponent.
inline constexpr double kExp2Half[12] = {4.4558179083360645e-10, 7.0741942972885211e-09, 1.0178057087733941e-07,
                                         1.3215432535912375e-06, 1.5252733841556773e-05, 0.00015403530463724353,
                                         0.0013333558146406471,  0.0096181291075872564,  0.055504108664821625,
                                         0.24022650695910158,    0.69314718055994529,    1.0};
inline double exp2Fast(double x) {
    constexpr double kWhole = 0x1.8p52;
    const double n = (x + kWhole) - kWhole; // nearest whole number, exactly
    const double f = x - n;                 // exact, |f| <= 1/2
    double p = kExp2Half[0];
    for (int i = 1; i < 12; ++i)
        p = p * f + kExp2Half[i];
    // 2^n in two factors, so that results down to subnormal and up to the top come out right.
    const auto k = static_cast<int>(n);
    const int half = k / 2;
    const auto scale = [](int e) { return std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52); };
    return p * scale(half) * scale(k - half);
}

// log10(x) and 10^y through the two above: log10 within 4 ulp (more where it
// crosses zero), 10^y for |y| <= 300 within 1.5 ulp plus 3.5 ulp per unit of
// |y| (the rounding of y log2 10): 4e-15 relative at 100 dB. The compressor's
// level in decibels and its gain, per sample.
inline double log10Fast(double x) { return 0.30102999566398120 * log2Fast(x); }
inline double exp10Fast(double y) { return exp2Fast(y * 3.3219280948873622); }

// Remembers the inputs a control-rate formula last ran with. changed() is true
// on the first call, after forget(), and whenever an input differs in its bits
// from the previous call's; the caller then recomputes. The formulas are pure,
// so the same bits give the same result and settings at rest skip their exp
// and pow at every update. Comparing bits keeps -0 apart from +0 and lets an
// identical NaN count as unchanged. forget() when anything else the formula
// reads (the sample rate) changes.
template <std::size_t N> struct InputMemo {
    std::array<std::uint64_t, N> last{};
    bool valid = false;

    bool changed(const std::array<double, N>& inputs) {
        bool same = valid;
        for (std::size_t i = 0; i < N; ++i) {
            const auto bits = std::bit_cast<std::uint64_t>(inputs[i]);
            same = same && bits == last[i];
            last[i] = bits;
        }
        valid = true;
        return !same;
    }
    void forget() { valid = false; }
};

} // namespace zorvane
