#pragma once

// Property checks for the fuzz targets. A violated property aborts, so libFuzzer
// keeps the input as a crash artefact exactly as it would for a memory error.

#include "params/param_id.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#define FUZZ_REQUIRE(condition, what)                                                                                  \
    do {                                                                                                               \
        if (!(condition)) ::zorvane::fuzz::violated(__FILE__, __LINE__, #condition, what);                             \
    } while (false)

namespace zorvane::fuzz {

[[noreturn]] inline void violated(const char* file, int line, const char* condition, const char* what) {
    std::fprintf(stderr, "\n*** property violated at %s:%d: %s\n    (%s)\n", file, line, what, condition);
    std::fflush(stderr);
    std::abort();
}

// Bit-for-bit: NaN payloads and the sign of zero count.
inline bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

inline bool sameValues(const ParamValues& a, const ParamValues& b) {
    for (std::size_t i = 0; i < kParamCount; ++i)
        if (!sameBits(a[i], b[i])) return false;
    return true;
}

inline bool isNormalized(double v) { return v >= 0.0 && v <= 1.0; } // false for NaN

inline std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

inline double leDouble(std::span<const std::uint8_t> b, std::size_t at) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(b[at + i]) << (8 * i);
    return std::bit_cast<double>(bits);
}

inline void putLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A recognisable value no reader would ever produce, to see whether a failed
// read left its output alone.
inline ParamValues sentinelValues() {
    ParamValues v{};
    for (std::size_t i = 0; i < kParamCount; ++i)
        v[i] = -1000.0 - static_cast<double>(i);
    return v;
}

} // namespace zorvane::fuzz
