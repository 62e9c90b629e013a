#pragma once

namespace zorvane {

// tan w for the ladder's prewarped corner, 0 <= w <= 0.7 (the corner stays
// below 0.42 fs, so w = pi fc / 2 fs stays below 0.66), within 0.92 ulp:
// w + w^3 R(w^2), with R(z) = (tan sqrt z - sqrt z) / z^1.5 a Chebyshev fit of
// degree 12 on [0, 0.49] (mpmath, 50 digits; 4e-17 from R), highest power
// first. The correction term is at most 15 % of the result, so its rounding
// weighs little next to the final addition. It replaces the library's tan,
// which is correctly rounded but, with its rounding-mode guard, costs twice
// as much; at this accuracy a render moves by no more than rounding noise.
inline constexpr double kPrewarpTan[13] = {2.6141516180527767e-05, -1.8759123248353124e-05, 7.100727068502085e-05,
                                           7.899720655705148e-05,  0.0002458086936906738,   0.0005883405915896628,
                                           0.0014561234255976308,  0.0035920950535248105,   0.008863237934715615,
                                           0.021869488432185866,   0.053968253970582386,    0.1333333333333129,
                                           0.33333333333333337};

[[gnu::always_inline]] inline double prewarpTan(double w) {
    // The next sample's corner waits on this, so its latency counts: the terms
    // from z^3 up (under a tenth of R) in Estrin's scheme, the three leading
    // ones in Horner's, which keeps their rounding where it weighs.
    const double* k = kPrewarpTan;
    const double z = w * w;
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double z8 = z4 * z4;
    const double low = (k[9] + k[8] * z) + (k[7] + k[6] * z) * z2;
    const double high = (k[5] + k[4] * z) + (k[3] + k[2] * z) * z2;
    const double tail = (low + high * z4) + (k[1] + k[0] * z) * z8;
    const double p = k[12] + z * (k[11] + z * (k[10] + z * tail));
    return w + (w * z) * p;
}

} // namespace zorvane
