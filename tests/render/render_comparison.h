#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace zorvane::test {

// Two WAV files of the same render, read with libsndfile in double precision.
struct RenderComparison {
    std::string error;              // empty when both could be compared
    double largestDifference = 0.0; // over every sample of every channel
    std::size_t samples = 0;
    std::size_t differing = 0; // samples that are not bit-identical
};

// Refuses (in `error`) files that cannot be read or differ in channels,
// sample rate or length; otherwise compares them sample by sample. A NaN on
// either side counts as an infinite difference.
RenderComparison compareWavFiles(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace zorvane::test
