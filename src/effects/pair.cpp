/*
 * Holds the one table of two-lane constants the inline pair maths reads, and the slow path its
 * tanh functions call once a lane reaches 0.625.
 */
#include "effects/pair.h"

namespace zorvane {

namespace {
constexpr Pair both(double x) { return Pair{x, x}; }
} // namespace

// Filled by position, so the entries must keep the member order of PairConstants; two swapped
// Pairs would still compile.
const PairConstants kPairConstants{
    PairMask{simde__m128d{std::bit_cast<double>(INT64_MAX), std::bit_cast<double>(INT64_MAX)}},
    both(1e-24),
    both(0x1p-28),
    both(0.625),
    {both(kTanhRational[0]), both(kTanhRational[1]), both(kTanhRational[2]), both(kTanhRational[3]),
     both(kTanhRational[4]), both(kTanhRational[5])},
    both(0x1.8p52),
    both(0.25),
    both(0.5),
    both(4.0),
    {both(kSinQuarter[0]), both(kSinQuarter[1]), both(kSinQuarter[2]), both(kSinQuarter[3]), both(kSinQuarter[4]),
     both(kSinQuarter[5]), both(kSinQuarter[6]), both(kSinQuarter[7]), both(kSinQuarter[8]), both(kSinQuarter[9]),
     both(kSinQuarter[10])},
    both(1.0),
    both(0.001),
    both(0.6),
    both(0.55),
    {both(kExp2Half[0]), both(kExp2Half[1]), both(kExp2Half[2]), both(kExp2Half[3]), both(kExp2Half[4]),
     both(kExp2Half[5]), both(kExp2Half[6]), both(kExp2Half[7]), both(kExp2Half[8]), both(kExp2Half[9]),
     both(kExp2Half[10]), both(kExp2Half[11])},
    both(0x1p52 + 1023.0),
};

// Both lanes go through the scalar call, but select keeps only the large ones: for x = {0.7, 0.1},
// lane 1 still comes from y.
Pair tanhFastLarge(Pair x, Pair y, PairMask large) { return select(large, Pair{tanhFast(x[0]), tanhFast(x[1])}, y); }

// A NaN lane fails the caller's >= test, so it too keeps y.
Pair tanhExpFastLarge(Pair x, Pair y, PairMask large) {
    return select(large, Pair{tanhExpFast(x[0]), tanhExpFast(x[1])}, y);
}

} // namespace zorvane
