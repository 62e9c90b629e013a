#include "presets/preset_file.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace zorvane {

namespace {

constexpr char kMagic[8] = {'Z', 'R', 'V', 'P', 'R', 'E', 'S', 'T'};
constexpr std::uint32_t kFormatVersion = 1;
constexpr std::size_t kHeaderBytes = 20; // magic, version, L, N
constexpr std::size_t kRecordBytes = 12; // ID, value
constexpr std::size_t kChecksumBytes = 4;
constexpr std::size_t kMaxRecords = kParamCount;

constexpr const char* kBadNameForWrite = "Use a non-empty name (up to 512 UTF-8 bytes), without control characters.";
constexpr const char* kBadValueForWrite = "Invalid sound setting. The preset was not saved.";
constexpr const char* kNotAPresetFile = "This is not a Zorvane .zorvpreset file.";
constexpr const char* kUnsupportedVersion = "This preset uses an unsupported format version.";
constexpr const char* kIncomplete = "The preset is incomplete or invalid.";
constexpr const char* kChecksumMismatch = "The preset is damaged (checksum mismatch).";
constexpr const char* kInvalidName = "The preset name is invalid.";
constexpr const char* kUnknownOrDuplicate = "The preset contains unknown or duplicate settings.";
constexpr const char* kInvalidValue = "The preset contains an invalid sound setting.";

bool isNormalizedValue(double v) { return std::isfinite(v) && v >= 0.0 && v <= 1.0; }

// Little-endian fields written into a buffer sized up front.
struct Writer {
    PresetBytes& out;
    std::size_t at = 0;
    void bytes(const void* data, std::size_t n) {
        if (n != 0) std::memcpy(out.data() + at, data, n);
        at += n;
    }
    void u32(std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8)
            out[at++] = static_cast<std::uint8_t>(v >> shift);
    }
    void u64(std::uint64_t v) {
        for (int shift = 0; shift < 64; shift += 8)
            out[at++] = static_cast<std::uint8_t>(v >> shift);
    }
};

std::uint32_t getU32(std::span<const std::uint8_t> b, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}

std::uint64_t getU64(std::span<const std::uint8_t> b, std::size_t at) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 8; ++i)
        v |= static_cast<std::uint64_t>(b[at + i]) << (8 * i);
    return v;
}

const std::array<std::uint32_t, 256>& crcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

bool isContinuation(std::uint8_t b) { return b >= 0x80 && b <= 0xBF; }

} // namespace

std::uint32_t presetCrc32(std::span<const std::uint8_t> bytes) {
    const auto& table = crcTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes)
        c = table[(c ^ b) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

bool isValidPresetName(std::string_view name) {
    if (name.empty() || name.size() > kMaxPresetNameBytes) return false;

    bool hasNonBlank = false;
    std::size_t i = 0;
    while (i < name.size()) {
        const auto lead = static_cast<std::uint8_t>(name[i]);
        if (lead < 0x20 || lead == 0x7F) return false;
        if (lead != 0x20) hasNonBlank = true;
        if (lead < 0x80) {
            ++i;
            continue;
        }

        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        std::uint32_t smallest = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1Fu;
            smallest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0Fu;
            smallest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07u;
            smallest = 0x10000;
        } else {
            return false; // stray continuation byte, C0/C1 or above F4
        }
        if (name.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto b = static_cast<std::uint8_t>(name[i + k]);
            if (!isContinuation(b)) return false;
            codePoint = (codePoint << 6) | (b & 0x3Fu);
        }
        if (codePoint < smallest) return false;
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;
        if (codePoint > 0x10FFFF) return false;
        i += length;
    }
    return hasNonBlank;
}

bool isWritablePreset(const PresetData& preset) {
    if (!isValidPresetName(preset.name)) return false;
    for (std::size_t i = 0; i < kParamCount; ++i) {
        if (isPerformanceControl(paramAt(i))) continue;
        if (!isNormalizedValue(preset.values[i])) return false;
    }
    return true;
}

bool writePresetBytes(const PresetData& preset, PresetBytes& image, std::string& message) {
    if (!isValidPresetName(preset.name)) {
        message = kBadNameForWrite;
        return false;
    }
    std::uint32_t records = 0;
    for (std::size_t i = 0; i < kParamCount; ++i) {
        if (isPerformanceControl(paramAt(i))) continue;
        if (!isNormalizedValue(preset.values[i])) {
            message = kBadValueForWrite;
            return false;
        }
        ++records;
    }

    const std::size_t recordsAt = kHeaderBytes + preset.name.size();
    const std::size_t checksumAt = recordsAt + kRecordBytes * records;
    PresetBytes out(checksumAt + kChecksumBytes);
    Writer w{out};
    w.bytes(kMagic, sizeof kMagic);
    w.u32(kFormatVersion);
    w.u32(static_cast<std::uint32_t>(preset.name.size()));
    w.u32(records);
    w.bytes(preset.name.data(), preset.name.size());
    for (std::size_t i = 0; i < kParamCount; ++i) {
        if (isPerformanceControl(paramAt(i))) continue;
        w.u32(static_cast<std::uint32_t>(i));
        w.u64(std::bit_cast<std::uint64_t>(preset.values[i]));
    }
    w.u32(presetCrc32(std::span<const std::uint8_t>(out).first(checksumAt)));

    image = std::move(out);
    return true;
}

bool readPresetBytes(std::span<const std::uint8_t> b, PresetData& preset, std::string& message) {
    auto fail = [&message](const char* text) {
        message = text;
        return false;
    };

    if (b.size() < kHeaderBytes + kChecksumBytes || b.size() > kMaxPresetFileBytes ||
        std::memcmp(b.data(), kMagic, sizeof kMagic) != 0)
        return fail(kNotAPresetFile);
    if (getU32(b, 8) != kFormatVersion) return fail(kUnsupportedVersion);

    // Both counts are bounded before any arithmetic, so the size check cannot wrap.
    const std::uint32_t nameBytes = getU32(b, 12);
    if (nameBytes > kMaxPresetNameBytes) return fail(kIncomplete);
    const std::uint32_t records = getU32(b, 16);
    if (records == 0 || records > kMaxRecords) return fail(kIncomplete);
    const std::size_t recordsAt = kHeaderBytes + nameBytes;
    const std::size_t checksumAt = recordsAt + kRecordBytes * records;
    if (b.size() != checksumAt + kChecksumBytes) return fail(kIncomplete);

    if (getU32(b, checksumAt) != presetCrc32(b.first(checksumAt))) return fail(kChecksumMismatch);

    const std::string_view name(reinterpret_cast<const char*>(b.data() + kHeaderBytes), nameBytes);
    if (!isValidPresetName(name)) return fail(kInvalidName);

    ParamValues values = normalizedDefaults();
    std::array<bool, kParamCount> seen{};
    for (std::uint32_t r = 0; r < records; ++r) {
        const std::size_t at = recordsAt + kRecordBytes * r;
        const std::uint32_t id = getU32(b, at);
        if (id >= kParamCount || isPerformanceControl(paramAt(id)) || seen[id]) return fail(kUnknownOrDuplicate);
        const double value = std::bit_cast<double>(getU64(b, at + 4));
        if (!isNormalizedValue(value)) return fail(kInvalidValue);
        seen[id] = true;
        values[id] = value;
    }

    preset.name.assign(name);
    preset.values = values;
    return true;
}

} // namespace zorvane
