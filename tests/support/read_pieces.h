#pragma once

// The ways a host's stream may hand a state over: whole, a byte per read call,
// or pieces of a random size per call (seeded, so that a failure repeats).

#include "host/memory_stream.h"

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace zorvane::test {

struct ReadPieces {
    std::string name;
    // A fresh sequence of piece sizes for each stream.
    host::BoundedStream::ReadChunks chunks() const {
        if (seed == 0) return [size = size] { return size; };
        return [random = std::mt19937(seed), sizes = std::uniform_int_distribution<std::size_t>(1, size)]() mutable {
            return sizes(random);
        };
    }
    std::size_t size = SIZE_MAX; // fixed, or the largest random one
    unsigned seed = 0;           // 0: always `size`
};

inline std::vector<ReadPieces> hostReadPieces() {
    std::vector<ReadPieces> pieces{{"whole", SIZE_MAX, 0}, {"one byte per read", 1, 0}};
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u})
        pieces.push_back({"1 to 13 bytes per read, seed " + std::to_string(seed), 13, seed});
    return pieces;
}

} // namespace zorvane::test
