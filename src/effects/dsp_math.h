#pragma once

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
inline double tanhFast(double x) {
    const double a = std::fabs(x);
    if (a >= 0.625) {
        const double t = a > 22.0 ? 1.0 : 1.0 - 2.0 / (std::exp(2.0 * a) + 1.0);
        return x < 0.0 ? -t : t;
    }
    if (a < 0x1p-28) return x;
    const double z = x * x;
    const double p = (-9.64399179425052238628E-1 * z - 9.92877231001918586564E1) * z - 1.61468768441708447952E3;
    const double q = ((z + 1.12811678491632931402E2) * z + 2.23548839060100448583E3) * z + 4.84406305325125486048E3;
    return x + x * z * (p / q);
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
