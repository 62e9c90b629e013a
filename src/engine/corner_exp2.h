#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace zorvane {

// 2^x for the ladder's corner, which follows the filter envelope at every
// sample: within 0.54 ulp (the library's exp2 is within about 0.5), in a third
// fewer instructions and a short chain of dependent steps, which the next
// sample's coefficients wait on. x = n + j/32 + r with |r| <= 1/64:
// 2^x = 2^n (T + (T q(r) + t)), where T + t is 2^(j/32) in two doubles (mpmath,
// 50 digits) and q(r) = 2^r - 1 its Taylor polynomial of degree 6 (3e-18 off).
// Arguments of 1000 or more in size, infinities and NaN go to std::exp2.
inline constexpr double kCornerExp2Table[32][2] = {{1.0, 0.0},
                                                   {1.0218971486541166, 5.109225028973444e-17},
                                                   {1.0442737824274138, 8.551889705537965e-17},
                                                   {1.0671404006768237, -7.899853966841582e-17},
                                                   {1.0905077326652577, -3.046782079812471e-17},
                                                   {1.1143867425958924, 1.0410278456845571e-16},
                                                   {1.1387886347566916, 8.912812676025408e-17},
                                                   {1.1637248587775775, 3.8292048369240935e-17},
                                                   {1.189207115002721, 3.982015231465646e-17},
                                                   {1.215247359980469, -7.712630692681488e-17},
                                                   {1.241857812073484, 4.658027591836937e-17},
                                                   {1.2690509571917332, 2.667932131342186e-18},
                                                   {1.2968395546510096, 2.5382502794888315e-17},
                                                   {1.3252366431597413, -2.8587312100388614e-17},
                                                   {1.3542555469368927, 7.70094837980299e-17},
                                                   {1.383909881963832, -6.770511658794786e-17},
                                                   {1.4142135623730951, -9.667293313452913e-17},
                                                   {1.4451808069770467, -3.0237581349939873e-17},
                                                   {1.4768261459394993, -3.483994556892796e-17},
                                                   {1.5091644275934228, -1.016455327754295e-16},
                                                   {1.5422108254079407, 7.949834809697621e-17},
                                                   {1.5759808451078865, -1.0136916471278304e-17},
                                                   {1.6104903319492543, 2.4707192569797888e-17},
                                                   {1.645755478153965, -1.0125679913674773e-16},
                                                   {1.681792830507429, 8.199010020581497e-17},
                                                   {1.718619298122478, -1.851380418263111e-17},
                                                   {1.7562521603732995, 2.960140695448873e-17},
                                                   {1.7947090750031072, 1.8227458427912087e-17},
                                                   {1.8340080864093424, 3.283107224245627e-17},
                                                   {1.8741676341103, -6.122763413004143e-17},
                                                   {1.9152065613971474, -1.0619946056195963e-16},
                                                   {1.9571441241754002, 8.960767791036668e-17}};
inline constexpr double kCornerExp2Taylor[6] = {0.6931471805599453,   0.24022650695910072,   0.05550410866482158,
                                                0.009618129107628477, 0.0013333558146428443, 0.0001540353039338161};

inline double cornerExp2(double x) {
    if (!(std::fabs(x) < 1000.0)) return std::exp2(x);
    // Adding 1.5 x 2^47 rounds x to a whole number of 32nds, which the low bits
    // of the sum then hold (as the difference of the two bit patterns).
    constexpr double kShift = 0x1.8p47;
    const double shifted = x + kShift;
    const std::int64_t k = std::bit_cast<std::int64_t>(shifted) - std::bit_cast<std::int64_t>(kShift);
    const double r = x - (shifted - kShift); // both steps exact
    const double* c = kCornerExp2Taylor;
    const double q = r * (c[0] + r * (c[1] + r * (c[2] + r * (c[3] + r * (c[4] + r * c[5])))));
    const double* t = kCornerExp2Table[k & 31];
    const double y = t[0] + (t[0] * q + t[1]);
    // 2^n, n = floor(k / 32) at most 1000 in size: a normal double made from its exponent.
    return y * std::bit_cast<double>(static_cast<std::uint64_t>((k >> 5) + 1023) << 52);
}

} // namespace zorvane
