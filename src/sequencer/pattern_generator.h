#pragma once

#include "sequencer/pattern.h"

#include <array>
#include <cstdint>

namespace zorvane {

// The scales the generator draws notes from.
enum class Scale : std::uint8_t { Minor, Phrygian, Blues, Chromatic, Dorian, MinorPentatonic };

inline constexpr int kScaleCount = 6;

struct ScaleSpec {
    Scale scale;
    const char* name;
    std::uint16_t degreeMask; // bit n set: n semitones above the root belong to the scale
};

inline constexpr std::array<ScaleSpec, kScaleCount> kScales{{
    {Scale::Minor, "MINOR", 0b0000'0101'1010'1101},
    {Scale::Phrygian, "PHRYGIAN", 0b0000'0101'1010'1011},
    {Scale::Blues, "BLUES", 0b0000'0100'1110'1001},
    {Scale::Chromatic, "CHROMATIC", 0b0000'1111'1111'1111},
    {Scale::Dorian, "DORIAN", 0b0000'0110'1010'1101},
    {Scale::MinorPentatonic, "MINOR PENTATONIC", 0b0000'0100'1010'1001},
}};

// The generator's controls: densities are the share of steps (0..1) that become rests,
// accents and slides; the same settings and seed always give the same pattern.
struct GeneratorSettings {
    Scale scale = Scale::Minor;
    double restDensity = 0.2;
    double accentDensity = 0.25;
    double slideDensity = 0.2;
    std::uint32_t seed = 1;
};

// A new pattern with the current one's length and base octave, rooted on its C.
// Playable as it stands: the first step is a note and no tie follows a rest.
Pattern generatePattern(const GeneratorSettings& settings, const Pattern& current);

} // namespace zorvane
