#pragma once

#include "sequencer/pattern.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zorvane {

// What the processor keeps of the sequencer: the normalised values of its three
// host parameters and the eight patterns.
struct SequencerSettings {
    double on = 0.0;
    double pattern = 0.0;
    double swing = 0.0;

    friend bool operator==(const SequencerSettings&, const SequencerSettings&) = default;
};

struct SequencerSnapshot {
    SequencerSettings settings{};
    PatternBank patterns{};

    friend bool operator==(const SequencerSnapshot&, const SequencerSnapshot&) = default;
};

// The pattern bank as bytes, the same in the state trailer and in the editor's
// messages to the processor: a pattern count (8), a step count (16), then per
// pattern its length and base octave and per step four bytes (note, octave
// shift, kind, flags: 1 accent, 2 slide).
inline constexpr std::size_t kPatternBankBytes = 2 + kPatternCount * (2 + kMaxPatternSteps * 4);
using PatternBankBytes = std::array<std::uint8_t, kPatternBankBytes>;

void encodePatternBank(const PatternBank& bank, PatternBankBytes& out);
// False, and `bank` unchanged, unless every count, field and step kind is in range.
bool decodePatternBank(std::span<const std::uint8_t> bytes, PatternBank& bank);

// The sequencer's trailer after the 85 values of the processor state: magic
// "ZRSQ" (first character most significant, little-endian like the state's own
// magic), version 1, payload length, payload (the three values as little-endian
// doubles, then the pattern bank), CRC-32 of the payload. Readers that know only
// the values stop before it.
inline constexpr std::uint32_t kSequencerTrailerMagic = 0x5A525351; // 'Z' 'R' 'S' 'Q'
inline constexpr std::uint32_t kSequencerTrailerVersion = 1;
inline constexpr std::size_t kSequencerPayloadBytes = 3 * 8 + kPatternBankBytes;
inline constexpr std::size_t kSequencerTrailerBytes = 12 + kSequencerPayloadBytes + 4;
using SequencerTrailerBytes = std::array<std::uint8_t, kSequencerTrailerBytes>;

void encodeSequencerTrailer(const SequencerSnapshot& snapshot, SequencerTrailerBytes& out);

enum class TrailerResult {
    Loaded,  // `snapshot` holds the trailer's content
    Absent,  // nothing after the values: a state from before the sequencer
    Foreign, // not our trailer (other magic, or too few bytes to tell)
    Newer,   // a version this build does not know
    Damaged, // the checksum does not match
    Refused, // cut short, or counts, fields or step kinds out of range
};

// Reads the bytes that followed the values (more may follow the trailer: they are
// left alone). Only Loaded changes `snapshot`.
TrailerResult decodeSequencerTrailer(std::span<const std::uint8_t> bytes, SequencerSnapshot& snapshot);

} // namespace zorvane
