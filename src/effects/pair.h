#pragma once

#include "effects/building_blocks.h"
#include "effects/dsp_math.h"

#include <cstdint>
#include <emmintrin.h>

namespace zorvane {

// Two doubles side by side in one SSE2 register: the left and right channel of
// a stereo stage (lane 0 left, lane 1 right), or any two lanes that run the
// same arithmetic. Every operation works lane by lane with the IEEE operation
// of the scalar code (no fused multiply-add at this target, no reassociation),
// so each lane computes exactly, bit for bit, what the scalar code computes;
// the two lanes just cost one instruction instead of two.
using Pair = double __attribute__((vector_size(16)));
using PairMask = std::int64_t __attribute__((vector_size(16))); // all ones where a comparison holds

[[gnu::always_inline]] inline Pair splat(double x) { return Pair{x, x}; }

// The constants of the pair arithmetic, the same in both lanes. This target has
// no instruction that fills a register with one double twice (movddup is SSE3),
// so a constant the compiler can see costs a load and a shuffle at each use;
// from this table, defined out of sight in pair.cpp, it is an operand of the
// instruction that uses it.
struct alignas(16) PairConstants {
    PairMask absMask;     // every bit but the sign
    Pair snapBelow;       // 1e-24
    Pair tanhTiny;        // 2^-28
    Pair tanhLarge;       // 0.625
    Pair tanhRational[6]; // kTanhRational
    Pair whole;           // 1.5 x 2^52
    Pair quarter;         // 0.25
    Pair half;            // 0.5
    Pair four;            // 4
    Pair sinQuarter[11];  // kSinQuarter
    Pair one;             // 1
    Pair milli;           // 0.001
    Pair sixTenths;       // 0.6, the spatializer's diffuser gain
    Pair reverbLevel;     // 0.55, the reverb's wet level
    Pair exp2Half[12];    // kExp2Half
    Pair exponentBias;    // 2^52 + 1023: a whole n from -1022 to 1023 added to it leaves n + 1023 in the low bits
};
extern const PairConstants kPairConstants;

// kPairConstants through a pointer the compiler cannot follow: it reads each
// constant where it is used (as an operand) instead of loading it once and
// keeping it for every later use in the same function, which in a long,
// inlined sample step means saving it on the stack and loading it back.
[[gnu::always_inline]] inline const PairConstants& unseenPairConstants() {
    const PairConstants* k = &kPairConstants;
    asm("" : "+r"(k));
    return *k;
}

[[gnu::always_inline]] inline Pair absPair(Pair x) {
    return reinterpret_cast<Pair>(reinterpret_cast<PairMask>(x) & kPairConstants.absMask);
}

// snapDenormal lane by lane: below 1e-24 in size becomes +0; NaN stays NaN (the
// comparison fails for it, as in the scalar form).
[[gnu::always_inline]] inline Pair snapDenormal(Pair x) {
    const PairMask tiny = absPair(x) < kPairConstants.snapBelow;
    return reinterpret_cast<Pair>(reinterpret_cast<PairMask>(x) & ~tiny);
}

// Lane by lane `mask ? a : b`.
[[gnu::always_inline]] inline Pair select(PairMask mask, Pair a, Pair b) {
    return reinterpret_cast<Pair>((reinterpret_cast<PairMask>(a) & mask) | (reinterpret_cast<PairMask>(b) & ~mask));
}

// Lane by lane `mask ? a : +0`.
[[gnu::always_inline]] inline Pair onlyWhere(PairMask mask, Pair a) {
    return reinterpret_cast<Pair>(reinterpret_cast<PairMask>(a) & mask);
}

// True when any lane of the mask is set.
// (A comparison sets all of a lane or none: movmskpd gathers the two sign
// bits in one instruction, where taking both lanes out costs four.)
[[gnu::always_inline]] inline bool anyLane(PairMask mask) { return _mm_movemask_pd(reinterpret_cast<Pair>(mask)) != 0; }

// tanhFast of both lanes, each bit for bit the scalar result. The small and
// middle ranges, where audio spends its time, are computed for both lanes at
// once; a lane at 0.625 or above takes the scalar exponential branch.
// `k` is the table of constants to take them from: kPairConstants, or
// unseenPairConstants() where the compiler would otherwise keep them in
// registers for a later use and save them on the stack at every sample.
[[gnu::always_inline]] inline Pair tanhFast(Pair x, const PairConstants& k) {
    const Pair a = absPair(x);
    // Below 2^-28 in size the rational form rounds to x itself (its correction
    // is under a sixteenth of an ulp of x), but for -0, where it adds +0: the
    // sign of x put back is the scalar's small-argument branch. Elsewhere the
    // result has the sign of x already, a NaN included (it is x's own).
    const Pair y = reinterpret_cast<Pair>(reinterpret_cast<PairMask>(tanhRational(x, k.tanhRational)) |
                                          (reinterpret_cast<PairMask>(x) & ~k.absMask));
    const PairMask large = a >= k.tanhLarge;
    if (anyLane(large)) return select(large, Pair{tanhFast(x[0]), tanhFast(x[1])}, y);
    return y;
}
[[gnu::always_inline]] inline Pair tanhFast(Pair x) { return tanhFast(x, kPairConstants); }

// tanhExpFast of both lanes, each bit for bit the scalar result, as tanhFast's.
[[gnu::always_inline]] inline Pair tanhExpFast(Pair x) {
    const Pair a = absPair(x);
    const Pair y = select(a < kPairConstants.tanhTiny, x, tanhRational(x, kPairConstants.tanhRational));
    const PairMask large = a >= kPairConstants.tanhLarge;
    if (anyLane(large)) return select(large, Pair{tanhExpFast(x[0]), tanhExpFast(x[1])}, y);
    return y;
}

// sinTurns of both lanes, each bit for bit the scalar result.
[[gnu::always_inline]] inline Pair sinTurns(Pair t) {
    const PairConstants& k = kPairConstants;
    const Pair r = t - ((t + k.whole) - k.whole);
    // Both folds at once: beyond a quarter on either side, r becomes +-1/2 - r
    // with the sign of r, the value each branch of the scalar fold gives.
    const Pair mirror =
        reinterpret_cast<Pair>(reinterpret_cast<PairMask>(k.half) | (reinterpret_cast<PairMask>(r) & ~k.absMask));
    const Pair folded = select(absPair(r) > k.quarter, mirror - r, r);
    return sinQuarterKernel(k.four * folded, k.sinQuarter);
}

// exp2Fast of both lanes for |x| <= 1000, each bit for bit the scalar result:
// there 2^n is a normal power of two, and so is p 2^n, so the scalar's two
// exact scalings are one. The power is built in the lanes: n + 2^52 + 1023
// holds n + 1023 in its low bits, and 52 places up they are the exponent.
[[gnu::always_inline]] inline Pair exp2Fast(Pair x) {
    const PairConstants& k = kPairConstants;
    const Pair n = (x + k.whole) - k.whole; // nearest whole number, exactly
    const Pair f = x - n;                   // exact, |f| <= 1/2
    Pair p = k.exp2Half[0];
#pragma GCC unroll 11
    for (int i = 1; i < 12; ++i)
        p = p * f + k.exp2Half[i];
    return p * reinterpret_cast<Pair>(reinterpret_cast<PairMask>(n + k.exponentBias) << 52);
}

// DelayLine::read of two lines of one length that were written the same number
// of times (so their write indices agree), at a delay of `d` samples in both:
// the position is worked out once. Bit for bit the two reads. readPairAt: as
// it would be with both write indices at `writeAt` (see DelayLine::readAt).
// readPairInsideAt: for a `d` the caller knows to lie in [1, N - 2], where the
// limits change nothing.
[[gnu::always_inline]] inline Pair readPairInsideAt(const DelayLine& left, const DelayLine& right,
                                                    std::uint64_t writeAt, double d) {
    const auto length = static_cast<std::int64_t>(left.size());
    const double n = static_cast<double>(length);
    double p = static_cast<double>(static_cast<std::int64_t>(writeAt)) - d;
    if (p < 0.0) p += n;
    if (p >= n) p -= n;
    const std::int64_t i = static_cast<std::int64_t>(p);
    const double f = p - static_cast<double>(i);
    const auto at = static_cast<std::size_t>(i);
    const auto next = static_cast<std::size_t>(i + 1 == length ? 0 : i + 1);
    const Pair later{left.buffer[next], right.buffer[next]};
    const Pair earlier{left.buffer[at], right.buffer[at]};
    return f * later + (1.0 - f) * earlier;
}

[[gnu::always_inline]] inline Pair readPairAt(const DelayLine& left, const DelayLine& right, std::uint64_t writeAt,
                                              double d) {
    const double n = static_cast<double>(static_cast<std::int64_t>(left.size()));
    if (d > n - 2.0)
        d = n - 2.0;
    else if (!(d >= 1.0))
        d = 1.0;
    return readPairInsideAt(left, right, writeAt, d);
}

[[gnu::always_inline]] inline Pair readPair(const DelayLine& left, const DelayLine& right, double d) {
    return readPairAt(left, right, left.w, d);
}

// DelayLine::read of two lines of one length that were written the same number
// of times, each at its own delay (lane 0 of `d` in the left line, lane 1 in the
// right): the limits, the wrap and the fraction in both lanes at once, the same
// operations as the scalar read lane by lane, so bit for bit the two reads.
// `size` and `top` are the lines' length N and N - 2 in both lanes, kept by
// the caller as operands; the overload without them works them out.
[[gnu::always_inline]] inline Pair readPair(const DelayLine& left, const DelayLine& right, Pair d, Pair size,
                                            Pair top) {
    const PairConstants& k = kPairConstants;
    const auto length = static_cast<std::int64_t>(left.size());
    const Pair nBoth = size;
    // maxpd gives its second operand unless the first is greater, so below 1,
    // or NaN, which must never become an index, reads at 1; whatever passes the
    // top (at least 6) is not NaN, and minpd limits it.
    d = _mm_min_pd(top, _mm_max_pd(d, k.one));
    Pair p = splat(static_cast<double>(static_cast<std::int64_t>(left.w))) - d;
    // Adding or taking away +0 where no wrap is due leaves p as it is (p is
    // never -0: a whole w less a d of at least 1 is +0 where they meet).
    p += onlyWhere(p < 0.0, nBoth);
    // w - d a hair below 0 rounds up to exactly n after the wrap.
    p -= onlyWhere(p >= nBoth, nBoth);
    // p lies in [0, n), far below 2^31: the 32-bit truncation is the 64-bit one.
    const __m128i whole = _mm_cvttpd_epi32(p);
    const Pair f = p - _mm_cvtepi32_pd(whole);
    const auto atLeft = static_cast<std::size_t>(_mm_cvtsi128_si32(whole));
    const auto atRight = static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(whole, 1)));
    const auto last = static_cast<std::size_t>(length - 1);
    const Pair later{left.buffer[atLeft == last ? 0 : atLeft + 1], right.buffer[atRight == last ? 0 : atRight + 1]};
    const Pair earlier{left.buffer[atLeft], right.buffer[atRight]};
    return f * later + (k.one - f) * earlier;
}
[[gnu::always_inline]] inline Pair readPair(const DelayLine& left, const DelayLine& right, Pair d) {
    const double n = static_cast<double>(static_cast<std::int64_t>(left.size()));
    return readPair(left, right, d, splat(n), splat(n - 2.0));
}

// OnePoleHighPass on both lanes, with one coefficient.
struct OnePoleHighPassPair {
    Pair xPrev{};
    Pair y{};
    double a = 1.0;
    Pair aBoth{1.0, 1.0}; // a in both lanes, an operand as it stands

    void setCorner(double hz, double sampleRate) {
        a = OnePoleHighPass::coefficient(hz, sampleRate);
        aBoth = splat(a);
    }
    void reset() { xPrev = y = Pair{}; }
    // Zero in leaves it as it is (see OnePoleHighPass::silent).
    bool silent() const { return xPrev[0] == 0.0 && xPrev[1] == 0.0 && ((y[0] == 0.0 && y[1] == 0.0) || a == 1.0); }
    [[gnu::always_inline]] Pair step(Pair x) {
        y = snapDenormal(aBoth * y + (x - xPrev));
        xPrev = x;
        return y;
    }
};

} // namespace zorvane
