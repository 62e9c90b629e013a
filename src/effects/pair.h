#pragma once

#include "effects/building_blocks.h"
#include "effects/dsp_math.h"

#include <bit>
#include <cstdint>
#include <utility>

#include <simde/x86/sse2.h>

// The stereo pair is SSE2 code, run as it is on x86-64 and mapped to NEON on
// AArch64 by SIMDe. Its scalar fallback would be correct but slow: a target
// without either instruction set is one nobody has measured.
#if !defined(SIMDE_X86_SSE2_NATIVE) && !defined(SIMDE_ARM_NEON_A64V8_NATIVE)
#error "The stereo pair needs SSE2 (x86-64) or Advanced SIMD (AArch64) as the compiler's baseline"
#endif

namespace zorvane {

// All ones where a comparison of two Pairs holds, lane by lane.
struct PairMask {
    simde__m128d bits;

    friend PairMask operator&(PairMask a, PairMask b) { return {simde_mm_and_pd(a.bits, b.bits)}; }
    friend PairMask operator|(PairMask a, PairMask b) { return {simde_mm_or_pd(a.bits, b.bits)}; }
    friend PairMask operator~(PairMask a) {
        return {simde_mm_xor_pd(a.bits, simde_mm_castsi128_pd(simde_mm_set1_epi32(-1)))};
    }
};

// Two doubles side by side in one vector register: the left and right channel
// of a stereo stage (lane 0 left, lane 1 right), or any two lanes that run the
// same arithmetic. Every operation works lane by lane with the IEEE operation
// of the scalar code (no fused multiply-add: the build states
// -ffp-contract=off, and the intrinsics are one operation each), so each lane
// computes exactly, bit for bit, what the scalar code computes; the two lanes
// just cost one instruction instead of two. The operands keep the order they
// have in the expression, so even a NaN's payload is the scalar one.
class Pair {
public:
    constexpr Pair() : v{} {}
    // On both targets the library's register type is the compiler's own vector
    // type, which GCC and clang let us brace-initialise (so constant tables of
    // pairs stay constants) and index: a lane of a pair in memory is then one
    // scalar load, where the shuffle intrinsics would load both lanes first
    // (measured: about 1 % of the every-stage render).
    constexpr Pair(double lane0, double lane1) : v{lane0, lane1} {}
    explicit constexpr Pair(simde__m128d lanes) : v(lanes) {}

    simde__m128d lanes() const { return v; }
    double operator[](int lane) const { return v[lane]; }
    // One lane of a Pair as a place to store to (`p[1] = x`), read as a double.
    class Lane {
    public:
        operator double() const { return std::as_const(pair)[lane]; }
        Lane& operator=(double x) {
            const simde__m128d in = simde_mm_set_sd(x);
            pair.v = lane == 0 ? simde_mm_move_sd(pair.v, in) : simde_mm_unpacklo_pd(pair.v, in);
            return *this;
        }

    private:
        friend class Pair;
        Lane(Pair& p, int l) : pair(p), lane(l) {}
        Pair& pair;
        int lane;
    };
    Lane operator[](int lane) { return Lane{*this, lane}; }

    friend Pair operator+(Pair a, Pair b) { return Pair{simde_mm_add_pd(a.v, b.v)}; }
    friend Pair operator-(Pair a, Pair b) { return Pair{simde_mm_sub_pd(a.v, b.v)}; }
    friend Pair operator*(Pair a, Pair b) { return Pair{simde_mm_mul_pd(a.v, b.v)}; }
    friend Pair operator/(Pair a, Pair b) { return Pair{simde_mm_div_pd(a.v, b.v)}; }
    friend Pair operator+(Pair a, double b) { return a + Pair{b, b}; }
    friend Pair operator-(Pair a, double b) { return a - Pair{b, b}; }
    friend Pair operator*(Pair a, double b) { return a * Pair{b, b}; }
    friend Pair operator/(Pair a, double b) { return a / Pair{b, b}; }
    friend Pair operator+(double a, Pair b) { return Pair{a, a} + b; }
    friend Pair operator-(double a, Pair b) { return Pair{a, a} - b; }
    friend Pair operator*(double a, Pair b) { return Pair{a, a} * b; }
    friend Pair operator/(double a, Pair b) { return Pair{a, a} / b; }
    Pair& operator+=(Pair b) { return *this = *this + b; }
    Pair& operator-=(Pair b) { return *this = *this - b; }
    Pair& operator*=(Pair b) { return *this = *this * b; }
    Pair& operator/=(Pair b) { return *this = *this / b; }

    // Ordered comparisons are false for a NaN lane, != is true, as in scalar code.
    friend PairMask operator<(Pair a, Pair b) { return {simde_mm_cmplt_pd(a.v, b.v)}; }
    friend PairMask operator<=(Pair a, Pair b) { return {simde_mm_cmple_pd(a.v, b.v)}; }
    friend PairMask operator>(Pair a, Pair b) { return {simde_mm_cmpgt_pd(a.v, b.v)}; }
    friend PairMask operator>=(Pair a, Pair b) { return {simde_mm_cmpge_pd(a.v, b.v)}; }
    friend PairMask operator==(Pair a, Pair b) { return {simde_mm_cmpeq_pd(a.v, b.v)}; }
    friend PairMask operator!=(Pair a, Pair b) { return {simde_mm_cmpneq_pd(a.v, b.v)}; }
    friend PairMask operator<(Pair a, double b) { return a < Pair{b, b}; }
    friend PairMask operator<=(Pair a, double b) { return a <= Pair{b, b}; }
    friend PairMask operator>(Pair a, double b) { return a > Pair{b, b}; }
    friend PairMask operator>=(Pair a, double b) { return a >= Pair{b, b}; }
    friend PairMask operator==(Pair a, double b) { return a == Pair{b, b}; }
    friend PairMask operator!=(Pair a, double b) { return a != Pair{b, b}; }
    friend PairMask operator<(double a, Pair b) { return Pair{a, a} < b; }
    friend PairMask operator<=(double a, Pair b) { return Pair{a, a} <= b; }
    friend PairMask operator>(double a, Pair b) { return Pair{a, a} > b; }
    friend PairMask operator>=(double a, Pair b) { return Pair{a, a} >= b; }
    friend PairMask operator==(double a, Pair b) { return Pair{a, a} == b; }
    friend PairMask operator!=(double a, Pair b) { return Pair{a, a} != b; }

private:
    simde__m128d v;
};

inline Pair splat(double x) { return Pair{x, x}; }

// The bits of a pair and a pair of bits: the sign and exponent tricks below.
inline PairMask bitsOf(Pair x) { return {x.lanes()}; }
inline Pair fromBits(PairMask m) { return Pair{m.bits}; }

// The constants of the pair arithmetic, the same in both lanes. The baseline
// x86-64 target has no instruction that fills a register with one double twice
// (movddup is SSE3), so a constant the compiler can see costs a load and a
// shuffle at each use; from this table, defined out of sight in pair.cpp, it is
// an operand of the instruction that uses it.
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

inline Pair absPair(Pair x) { return fromBits(bitsOf(x) & kPairConstants.absMask); }

// snapDenormal lane by lane: below 1e-24 in size becomes +0; NaN stays NaN (the
// comparison fails for it, as in the scalar form).
inline Pair snapDenormal(Pair x) {
    const PairMask tiny = absPair(x) < kPairConstants.snapBelow;
    return Pair{simde_mm_andnot_pd(tiny.bits, x.lanes())};
}

// Lane by lane `mask ? a : b`.
inline Pair select(PairMask mask, Pair a, Pair b) {
    return Pair{simde_mm_or_pd(simde_mm_and_pd(mask.bits, a.lanes()), simde_mm_andnot_pd(mask.bits, b.lanes()))};
}

// Lane by lane `mask ? a : +0`.
inline Pair onlyWhere(PairMask mask, Pair a) { return Pair{simde_mm_and_pd(mask.bits, a.lanes())}; }

// True when any lane of the mask is set.
// (A comparison sets all of a lane or none: movmskpd gathers the two sign
// bits in one instruction, where taking both lanes out costs four.)
inline bool anyLane(PairMask mask) { return simde_mm_movemask_pd(mask.bits) != 0; }

// Lane by lane `a < b ? a : b` and `a > b ? a : b`: x86's minpd and maxpd, so a
// NaN in either lane gives the second operand, and of two zeros the second
// wins. NEON's minimum and maximum (which the library maps these to) pass a
// NaN on and order -0 below +0 (a NaN delay then reaches readPair's index and
// crashes the Pair tests), so there they are a comparison and a select.
inline Pair minPair(Pair a, Pair b) {
#if defined(SIMDE_X86_SSE2_NATIVE)
    return Pair{simde_mm_min_pd(a.lanes(), b.lanes())};
#else
    return select(a < b, a, b);
#endif
}
inline Pair maxPair(Pair a, Pair b) {
#if defined(SIMDE_X86_SSE2_NATIVE)
    return Pair{simde_mm_max_pd(a.lanes(), b.lanes())};
#else
    return select(a > b, a, b);
#endif
}

// The lanes of x that are `large` through the scalar exponential branch, the
// others from y. Out of line (pair.cpp): the branch with its calls into the
// maths library is most of the code, and kept apart it leaves the common case
// small enough for the compiler to inline into every stage's loop.
Pair tanhFastLarge(Pair x, Pair y, PairMask large);
Pair tanhExpFastLarge(Pair x, Pair y, PairMask large);

// tanhFast of both lanes, each bit for bit the scalar result. The small and
// middle ranges, where audio spends its time, are computed for both lanes at
// once; a lane at 0.625 or above takes the scalar exponential branch.
// `k` is the table of constants to take them from (kPairConstants).
inline Pair tanhFast(Pair x, const PairConstants& k) {
    const Pair a = absPair(x);
    // Below 2^-28 in size the rational form rounds to x itself (its correction
    // is under a sixteenth of an ulp of x), but for -0, where it adds +0: the
    // sign of x put back is the scalar's small-argument branch. Elsewhere the
    // result has the sign of x already, a NaN included (it is x's own).
    const Pair y = fromBits(bitsOf(tanhRational(x, k.tanhRational)) | (bitsOf(x) & ~k.absMask));
    const PairMask large = a >= k.tanhLarge;
    return anyLane(large) ? tanhFastLarge(x, y, large) : y;
}
inline Pair tanhFast(Pair x) { return tanhFast(x, kPairConstants); }

// tanhExpFast of both lanes, each bit for bit the scalar result, as tanhFast's.
inline Pair tanhExpFast(Pair x) {
    const Pair a = absPair(x);
    const Pair y = select(a < kPairConstants.tanhTiny, x, tanhRational(x, kPairConstants.tanhRational));
    const PairMask large = a >= kPairConstants.tanhLarge;
    return anyLane(large) ? tanhExpFastLarge(x, y, large) : y;
}

// sinTurns of both lanes, each bit for bit the scalar result.
inline Pair sinTurns(Pair t) {
    const PairConstants& k = kPairConstants;
    const Pair r = t - ((t + k.whole) - k.whole);
    // Both folds at once: beyond a quarter on either side, r becomes +-1/2 - r
    // with the sign of r, the value each branch of the scalar fold gives.
    const Pair mirror = fromBits(bitsOf(k.half) | (bitsOf(r) & ~k.absMask));
    const Pair folded = select(absPair(r) > k.quarter, mirror - r, r);
    return sinQuarterKernel(k.four * folded, k.sinQuarter);
}

// exp2Fast of both lanes for |x| <= 1000, each bit for bit the scalar result:
// there 2^n is a normal power of two, and so is p 2^n, so the scalar's two
// exact scalings are one. The power is built in the lanes: n + 2^52 + 1023
// holds n + 1023 in its low bits, and 52 places up they are the exponent.
inline Pair exp2Fast(Pair x) {
    const PairConstants& k = kPairConstants;
    const Pair n = (x + k.whole) - k.whole; // nearest whole number, exactly
    const Pair f = x - n;                   // exact, |f| <= 1/2
    Pair p = k.exp2Half[0];
    for (int i = 1; i < 12; ++i)
        p = p * f + k.exp2Half[i];
    const simde__m128i biased = simde_mm_castpd_si128((n + k.exponentBias).lanes());
    return p * Pair{simde_mm_castsi128_pd(simde_mm_slli_epi64(biased, 52))};
}

// DelayLine::read of two lines of one length that were written the same number
// of times (so their write indices agree), at a delay of `d` samples in both:
// the position is worked out once. Bit for bit the two reads. readPairAt: as
// it would be with both write indices at `writeAt` (see DelayLine::readAt).
// readPairInsideAt: for a `d` the caller knows to lie in [1, N - 2], where the
// limits change nothing.
inline Pair readPairInsideAt(const DelayLine& left, const DelayLine& right, std::uint64_t writeAt, double d) {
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

inline Pair readPairAt(const DelayLine& left, const DelayLine& right, std::uint64_t writeAt, double d) {
    const double n = static_cast<double>(static_cast<std::int64_t>(left.size()));
    if (d > n - 2.0)
        d = n - 2.0;
    else if (!(d >= 1.0))
        d = 1.0;
    return readPairInsideAt(left, right, writeAt, d);
}

inline Pair readPair(const DelayLine& left, const DelayLine& right, double d) {
    return readPairAt(left, right, left.w, d);
}

// DelayLine::read of two lines of one length that were written the same number
// of times, each at its own delay (lane 0 of `d` in the left line, lane 1 in the
// right): the limits, the wrap and the fraction in both lanes at once, the same
// operations as the scalar read lane by lane, so bit for bit the two reads.
// `size` and `top` are the lines' length N and N - 2 in both lanes, kept by
// the caller as operands; the overload without them works them out.
inline Pair readPair(const DelayLine& left, const DelayLine& right, Pair d, Pair size, Pair top) {
    const PairConstants& k = kPairConstants;
    const auto length = static_cast<std::int64_t>(left.size());
    const Pair nBoth = size;
    // maxPair gives its second operand unless the first is greater, so below
    // 1, or NaN, which must never become an index, reads at 1; whatever passes
    // the top (at least 6) is not NaN, and minPair limits it.
    d = minPair(top, maxPair(d, k.one));
    Pair p = splat(static_cast<double>(static_cast<std::int64_t>(left.w))) - d;
    // Adding or taking away +0 where no wrap is due leaves p as it is (p is
    // never -0: a whole w less a d of at least 1 is +0 where they meet).
    p += onlyWhere(p < 0.0, nBoth);
    // w - d a hair below 0 rounds up to exactly n after the wrap.
    p -= onlyWhere(p >= nBoth, nBoth);
    // p lies in [0, n), far below 2^31: the 32-bit truncation is the 64-bit one.
    const simde__m128i whole = simde_mm_cvttpd_epi32(p.lanes());
    const Pair f = p - Pair{simde_mm_cvtepi32_pd(whole)};
    const auto atLeft = static_cast<std::size_t>(simde_mm_cvtsi128_si32(whole));
    const auto atRight = static_cast<std::size_t>(simde_mm_cvtsi128_si32(simde_mm_shuffle_epi32(whole, 1)));
    const auto last = static_cast<std::size_t>(length - 1);
    const Pair later{left.buffer[atLeft == last ? 0 : atLeft + 1], right.buffer[atRight == last ? 0 : atRight + 1]};
    const Pair earlier{left.buffer[atLeft], right.buffer[atRight]};
    return f * later + (k.one - f) * earlier;
}
inline Pair readPair(const DelayLine& left, const DelayLine& right, Pair d) {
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
    Pair step(Pair x) {
        y = snapDenormal(aBoth * y + (x - xPrev));
        xPrev = x;
        return y;
    }
};

} // namespace zorvane
