#include "sequencer/sequencer_state.h"

#include "presets/preset_file.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zorvane {

namespace {

constexpr std::uint8_t kAccentFlag = 1;
constexpr std::uint8_t kSlideFlag = 2;

void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t get32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}

void putDouble(std::uint8_t* p, double d) {
    const auto bits = std::bit_cast<std::uint64_t>(d);
    put32(p, static_cast<std::uint32_t>(bits));
    put32(p + 4, static_cast<std::uint32_t>(bits >> 32));
}

double getDouble(const std::uint8_t* p) {
    return std::bit_cast<double>(static_cast<std::uint64_t>(get32(p)) | static_cast<std::uint64_t>(get32(p + 4)) << 32);
}

} // namespace

void encodePatternBank(const PatternBank& bank, PatternBankBytes& out) {
    std::uint8_t* p = out.data();
    *p++ = kPatternCount;
    *p++ = kMaxPatternSteps;
    for (const Pattern& pattern : bank) {
        *p++ = pattern.length;
        *p++ = static_cast<std::uint8_t>(pattern.baseOctave);
        for (const SequencerStep& step : pattern.steps) {
            *p++ = step.note;
            *p++ = static_cast<std::uint8_t>(step.octave);
            *p++ = static_cast<std::uint8_t>(step.kind);
            *p++ = static_cast<std::uint8_t>((step.accent ? kAccentFlag : 0) | (step.slide ? kSlideFlag : 0));
        }
    }
}

bool decodePatternBank(std::span<const std::uint8_t> bytes, PatternBank& bank) {
    if (bytes.size() < kPatternBankBytes) return false;
    const std::uint8_t* p = bytes.data();
    if (p[0] != kPatternCount || p[1] != kMaxPatternSteps) return false;
    p += 2;
    PatternBank read{};
    for (Pattern& pattern : read) {
        pattern.length = *p++;
        pattern.baseOctave = static_cast<std::int8_t>(*p++);
        for (SequencerStep& step : pattern.steps) {
            step.note = *p++;
            step.octave = static_cast<std::int8_t>(*p++);
            const std::uint8_t kind = *p++;
            const std::uint8_t flags = *p++;
            if (kind > static_cast<std::uint8_t>(StepKind::Rest) || (flags & ~(kAccentFlag | kSlideFlag)) != 0)
                return false;
            step.kind = static_cast<StepKind>(kind);
            step.accent = (flags & kAccentFlag) != 0;
            step.slide = (flags & kSlideFlag) != 0;
        }
        if (!isValidPattern(pattern)) return false;
    }
    bank = read;
    return true;
}

void encodeSequencerTrailer(const SequencerSnapshot& snapshot, SequencerTrailerBytes& out) {
    std::uint8_t* p = out.data();
    put32(p, kSequencerTrailerMagic);
    put32(p + 4, kSequencerTrailerVersion);
    put32(p + 8, static_cast<std::uint32_t>(kSequencerPayloadBytes));
    std::uint8_t* payload = p + 12;
    putDouble(payload, snapshot.settings.on);
    putDouble(payload + 8, snapshot.settings.pattern);
    putDouble(payload + 16, snapshot.settings.swing);
    PatternBankBytes bank{};
    encodePatternBank(snapshot.patterns, bank);
    std::copy(bank.begin(), bank.end(), payload + 24);
    put32(payload + kSequencerPayloadBytes, presetCrc32({payload, kSequencerPayloadBytes}));
}

TrailerResult decodeSequencerTrailer(std::span<const std::uint8_t> bytes, SequencerSnapshot& snapshot) {
    if (bytes.empty()) return TrailerResult::Absent;
    if (bytes.size() < 8 || get32(bytes.data()) != kSequencerTrailerMagic) return TrailerResult::Foreign;
    const std::uint32_t version = get32(bytes.data() + 4);
    if (version > kSequencerTrailerVersion) return TrailerResult::Newer;
    if (version != kSequencerTrailerVersion || bytes.size() < 12) return TrailerResult::Refused;
    const std::uint32_t length = get32(bytes.data() + 8);
    if (length != kSequencerPayloadBytes || bytes.size() < 12 + std::size_t{length} + 4) return TrailerResult::Refused;

    const std::span<const std::uint8_t> payload = bytes.subspan(12, length);
    if (presetCrc32(payload) != get32(payload.data() + length)) return TrailerResult::Damaged;

    SequencerSnapshot read{};
    read.settings = {getDouble(payload.data()), getDouble(payload.data() + 8), getDouble(payload.data() + 16)};
    for (double v : {read.settings.on, read.settings.pattern, read.settings.swing})
        if (!(v >= 0.0 && v <= 1.0)) return TrailerResult::Refused;
    if (!decodePatternBank(payload.subspan(24), read.patterns)) return TrailerResult::Refused;
    snapshot = read;
    return TrailerResult::Loaded;
}

} // namespace zorvane
