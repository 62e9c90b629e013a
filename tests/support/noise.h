#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorvane::test {

// Deterministic white noise, uniform in [-1, 1). A seed gives the same sequence
// with every compiler and C++ library (the <random> distributions leave their
// algorithms to the library), and every seed works, zero included (splitmix64).
class Noise {
public:
    explicit Noise(std::uint64_t seed = 0x2545F4914F6CDD1Dull) : state_(seed) {}

    double next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1.0p-52 - 1.0; // 53 bits: exact in a double
    }

private:
    std::uint64_t state_;
};

// `n` samples of noise in [-amplitude, amplitude).
inline std::vector<double> noiseSamples(std::size_t n, double amplitude, std::uint64_t seed) {
    Noise noise(seed);
    std::vector<double> v(n);
    for (double& x : v)
        x = amplitude * noise.next();
    return v;
}

} // namespace zorvane::test
