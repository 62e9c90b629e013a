#pragma once

namespace zorvane {

// The coefficient (1 - t) / (1 + t), t = tan(pi x), of a first-order allpass
// with its corner at x = f / sr, for 0 <= x <= 1/2 (the phaser's corners lie in
// [20 Hz, 0.42 sr]). By the difference formula of the tangent it is
// tan(pi (1/4 - x)), an argument within a quarter turn of zero on either side,
// where one odd rational form does: pi y + y^3 P(z) / Q(z), y = 1/4 - x,
// z = y^2, with P / Q the [3/4] Pade approximant of
// (tan(pi sqrt z) - pi sqrt z) / z^1.5 (mpmath, 60 digits; with its
// coefficients as rounded here within 6e-18 of the result on z <= 1/16). The
// table holds P highest power first, Q highest power first without its leading
// 1, pi split in two doubles (so that the leading term keeps its precision)
// and 1/4. Within 1.5 ulp from x = 1/8 on, where 1/4 - x is exact; below,
// its rounding comes on top (2.5 ulp in all). Unlike the quotient, this keeps
// its relative precision where the coefficient passes zero (x near 1/4), and
// it costs one division instead of the tangent's two polynomials, its division
// and the quotient's.
inline constexpr double kAllpassTan[11] = {-3.07177948351002,
                                           91.03662744856413,
                                           -581.1081474173884,
                                           834.1130087075919,
                                           -31.206924561840033,
                                           215.8012129757194,
                                           -374.83258851689334,
                                           80.70427326453758,
                                           3.141592653589793,
                                           1.2246467991473532e-16,
                                           0.25};

// For a double or a pair of them; `k` is kAllpassTan in the type of x.
template <class T> inline T allpassCoefficient(T x, const T* k) {
    const T y = k[10] - x;
    const T z = y * y;
    const T p = ((k[0] * z + k[1]) * z + k[2]) * z + k[3];
    const T q = (((z + k[4]) * z + k[5]) * z + k[6]) * z + k[7];
    return k[8] * y + (k[9] * y + y * (z * (p / q)));
}

inline double allpassCoefficient(double x) { return allpassCoefficient(x, kAllpassTan); }

} // namespace zorvane
