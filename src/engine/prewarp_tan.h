#pragma once

namespace zorvane {

// tan w for the ladder's prewarped corner, 0 <= w <= 0.7 (the corner stays
// below 0.42 fs, so w = pi fc / 2 fs stays below 0.66), within one ulp:
// w + w z (1/3 + N(z) / Q(z)), z = w^2. (tan w - w) / w^3 = P(z) / Q(z) is the
// rational form of the Cephes library's tan for |w| <= pi / 4 (P of degree 2,
// Q monic of degree 4); N = P - Q / 3 (mpmath, 50 digits) takes the leading
// 1/3 out of the division, so the rounding of the quotient weighs on a sixth
// of the correction term at most, and the correction term is at most 15 % of
// the result. One division instead of the eleven multiplications and additions
// of a polynomial of the same accuracy, for a corner made at every sample.
inline constexpr double kPrewarpTanN[5] = {-0.3333333333333333, -4560.432115689765, 427203.75421589817,
                                           -7182610.079059389, -1.361e-10};
inline constexpr double kPrewarpTanQ[4] = {1.36812963470692954678e4, -1.32089234440210967447e6,
                                           2.50083801823357915839e7, -5.38695755929454629881e7};

inline double prewarpTan(double w) {
    const double* n = kPrewarpTanN;
    const double* q = kPrewarpTanQ;
    const double z = w * w;
    const double num = (((n[0] * z + n[1]) * z + n[2]) * z + n[3]) * z + n[4];
    const double den = (((z + q[0]) * z + q[1]) * z + q[2]) * z + q[3];
    return w + (w * z) * (1.0 / 3.0 + num / den);
}

} // namespace zorvane
