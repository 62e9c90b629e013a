#pragma once

#include "effects/sample_buffer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace zorvane {

struct Stereo {
    double left = 0.0;
    double right = 0.0;
};

// Values this small never enter a recursion or a buffer, so no subnormal
// number ever reaches the arithmetic.
inline double snapDenormal(double x) { return std::fabs(x) < 1e-24 ? 0.0 : x; }

inline constexpr double kTwoPi = 6.283185307179586476925286766559;
inline constexpr double kPi = 3.141592653589793238462643383280;

// Every corner frequency derived from a parameter stays below 0.42 x the sample rate.
inline double limitCorner(double hz, double sampleRate) { return std::min(hz, 0.42 * sampleRate); }

// Circular buffer with a linearly interpolated fractional read. Read before the
// write of the same sample: read(1) returns the value written one sample ago.
// Sample 0 is stored a second time after the last one, at N, so an
// interpolated read finds the sample after its own without wrapping. Samples enter
// only through write() and put(), one after another, so only those written
// since the line was last known to hold nothing but zeros can be other than
// zero: clear() zeroes just them, and the pages of a long line that were never
// reached stay unmapped.
struct DelayLine {
    SampleBuffer buffer;    // N + 1 samples (N >= 8), sized by allocate(); empty until then
    std::size_t length = 0; // N
    std::uint64_t w = 0;    // write index in [0, N)
    // What may be other than zero: everything once `wrapped`; otherwise the
    // samples written since `from`, forward from there to w, having passed the
    // end of the buffer once when `pastEnd` (a second pass sets `wrapped`).
    std::uint64_t from = 0;
    bool pastEnd = false;
    bool wrapped = false;

    // A line of `length` samples (at least 8), all zero. A line of that length
    // already is cleared and kept. False, leaving the line empty, when the
    // system refuses the memory.
    bool allocate(std::size_t samples) {
        samples = samples < 8 ? 8 : samples;
        if (samples == length) {
            clear();
            return true;
        }
        w = from = 0;
        pastEnd = wrapped = false;
        length = 0;
        if (!buffer.allocate(samples + 1)) return false;
        length = samples;
        return true;
    }
    void release() {
        buffer.release();
        length = 0;
        w = from = 0;
        pastEnd = wrapped = false;
    }
    void clear() {
        const std::size_t n = length;
        if (wrapped || (pastEnd && w >= from)) {
            zeroSamples(0, n);
        } else if (pastEnd) {
            zeroSamples(static_cast<std::size_t>(from), n - static_cast<std::size_t>(from));
            zeroSamples(0, static_cast<std::size_t>(w));
        } else {
            zeroSamples(static_cast<std::size_t>(from), static_cast<std::size_t>(w - from));
        }
        w = from = 0;
        pastEnd = wrapped = false;
    }
    // Samples [begin, begin + count), and sample 0's copy with it.
    void zeroSamples(std::size_t begin, std::size_t count) {
        if (count == 0) return;
        buffer.zeroRange(begin, count);
        if (begin == 0) buffer[length] = 0.0;
    }

    // For a line known to hold only zeros: nothing in it needs clearing.
    void markSilent() {
        from = w;
        pastEnd = wrapped = false;
    }
    // As if `count` zeros had been written to a line that holds only zeros,
    // without touching it: the write index moves on as theirs would.
    void skipSilence(std::uint64_t count) {
        const std::uint64_t n = length;
        if (n != 0) w = (w + count % n) % n;
        markSilent();
    }
    // True when the last `count` (at most N) samples written are all zero.
    bool lastWrittenAreZero(std::size_t count) const {
        const std::size_t n = length;
        std::uint64_t bits = 0;
        for (std::size_t k = 0, i = w; k < count; ++k) {
            i = i == 0 ? n - 1 : i - 1;
            bits |= std::bit_cast<std::uint64_t>(buffer[i]);
        }
        return bits == 0; // stored samples are snapped: a zero is always +0
    }
    std::size_t size() const { return length; }

    // The oldest sample, written N samples ago: the next write replaces it.
    double oldest() const { return buffer[w]; }

    void write(double x) { put(snapDenormal(x)); }

    // write() of a value that is snapped already.
    void put(double snapped) {
        buffer[w] = snapped;
        if (w == 0) buffer[length] = snapped;
        if (++w == length) {
            w = 0;
            if (from == 0 || pastEnd)
                wrapped = true;
            else
                pastEnd = true;
        }
    }

    // Where tap(delay) reads now (1 <= delay <= N).
    std::size_t tapIndex(std::size_t delay) const {
        const auto at = static_cast<std::size_t>(w);
        return at >= delay ? at - delay : at + length - delay;
    }

    // The sample written `delay` samples ago, 1 <= delay <= N: read(d) for a whole d
    // inside the read rule's limits, without the interpolation (which would add
    // 0 x the neighbouring sample).
    double tap(std::size_t delay) const { return buffer[tapIndex(delay)]; }

    // `d` when it is a whole number in [1, N - 2], else 0: there read(d) is 1 x one
    // stored sample plus 0 x its neighbour (finite, snapped, so never -0), which is
    // tap(d) in every bit.
    std::size_t wholeDelay(double d) const {
        const bool whole = d == std::floor(d) && d >= 1.0 && d <= static_cast<double>(length) - 2.0;
        return whole ? static_cast<std::size_t>(d) : 0;
    }

    double read(double d) const { return readAt(w, d); }

    // read(d) for a `d` the caller knows to lie in [1, N - 2], where the limits change nothing.
    double readInside(double d) const { return readInsideAt(w, d); }

    // read() and readInside() as they would be with the write index at `at`.
    double readAt(std::uint64_t at, double d) const {
        // Signed conversions: int64 <-> double is one instruction, uint64 is not.
        const double n = static_cast<double>(static_cast<std::int64_t>(length));
        if (d > n - 2.0)
            d = n - 2.0;
        else if (!(d >= 1.0)) // below 1, or NaN, which must never become an index
            d = 1.0;
        return readInsideAt(at, d);
    }
    double readInsideAt(std::uint64_t at, double d) const {
        const double n = static_cast<double>(static_cast<std::int64_t>(length));
        double p = static_cast<double>(static_cast<std::int64_t>(at)) - d;
        if (p < 0.0) p += n;
        // w - d a hair below 0 rounds up to exactly n after the wrap.
        if (p >= n) p -= n;
        const std::int64_t i = static_cast<std::int64_t>(p);
        const double f = p - static_cast<double>(i);
        // Sample N is a copy of sample 0.
        return f * buffer[static_cast<std::size_t>(i + 1)] + (1.0 - f) * buffer[static_cast<std::size_t>(i)];
    }
};

// y = a*y + (x - xPrev); a = exp(-2*pi*f/sr). a = 1 passes the signal (a 0 Hz corner).
struct OnePoleHighPass {
    double xPrev = 0.0;
    double y = 0.0;
    double a = 1.0;

    static double coefficient(double hz, double sampleRate) {
        return std::exp(-kTwoPi * limitCorner(hz, sampleRate) / sampleRate);
    }
    void setCorner(double hz, double sampleRate) { a = coefficient(hz, sampleRate); }
    void reset() { xPrev = y = 0.0; }
    // Zero in leaves it as it is: at rest on zero, or open (a = 1), where it
    // keeps whatever it holds - a residue of rounding, heard only if the corner
    // moves (which must wake whoever rests on this).
    bool silent() const { return xPrev == 0.0 && (y == 0.0 || a == 1.0); }
    double step(double x) {
        y = snapDenormal(a * y + (x - xPrev));
        xPrev = x;
        return y;
    }
};

// s += (x - s)*c; c = 1 - exp(-2*pi*min(f, 0.42 sr)/sr).
struct OnePoleLowPass {
    double s = 0.0;
    double c = 1.0;

    static double coefficient(double hz, double sampleRate) {
        return 1.0 - std::exp(-kTwoPi * limitCorner(hz, sampleRate) / sampleRate);
    }
    void setCorner(double hz, double sampleRate) { c = coefficient(hz, sampleRate); }
    void reset() { s = 0.0; }
    double step(double x) {
        s = snapDenormal(s + (x - s) * c);
        return s;
    }
};

// Follower/smoother coefficient for a time constant T in seconds: v = t + (v - t)*k.
inline double timeConstantCoef(double seconds, double sampleRate) { return std::exp(-1.0 / (sampleRate * seconds)); }

} // namespace zorvane
