// Preset file images: whatever the reader accepts is a sound the writer can
// store again, and storing it is a fixed point. Whatever it refuses leaves the
// caller's preset untouched and names one of the reader's sentences.

#include "fuzz_check.h"

#include "params/param_specs.h"
#include "presets/preset_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

using namespace zorvane;
using zorvane::fuzz::le32;
using zorvane::fuzz::leDouble;

namespace {

constexpr std::array<std::string_view, 7> kReaderMessages{
    "This is not a Zorvane .zorvpreset file.",
    "This preset uses an unsupported format version.",
    "The preset is incomplete or invalid.",
    "The preset is damaged (checksum mismatch).",
    "The preset name is invalid.",
    "The preset contains unknown or duplicate settings.",
    "The preset contains an invalid sound setting.",
};

void checkAccepted(std::span<const std::uint8_t> image, const PresetData& p) {
    const std::size_t nameBytes = le32(image, 12);
    const std::size_t records = le32(image, 16);
    FUZZ_REQUIRE(std::equal(image.begin(), image.begin() + 8, "ZRVPREST"), "accepted without the magic");
    FUZZ_REQUIRE(le32(image, 8) == 1, "accepted another version");
    FUZZ_REQUIRE(records >= 1 && records <= kParamCount, "accepted a record count outside 1..85");
    FUZZ_REQUIRE(image.size() == 24 + nameBytes + 12 * records, "accepted a size that disagrees with the fields");
    FUZZ_REQUIRE(p.name.size() == nameBytes && std::memcmp(p.name.data(), image.data() + 20, nameBytes) == 0,
                 "the name is not the stored name bytes");
    FUZZ_REQUIRE(isValidPresetName(p.name), "accepted an invalid name");

    // Every value comes from its record, or is the default when the file has none.
    std::array<bool, kParamCount> stored{};
    for (std::size_t r = 0; r < records; ++r) {
        const std::size_t at = 20 + nameBytes + 12 * r;
        const std::uint32_t id = le32(image, at);
        FUZZ_REQUIRE(id < kParamCount && !isPerformanceControl(paramAt(id)), "accepted a record for a foreign ID");
        FUZZ_REQUIRE(!stored[id], "accepted a duplicate record");
        stored[id] = true;
        FUZZ_REQUIRE(fuzz::sameBits(p.values[id], leDouble(image, at + 4)), "a stored value was changed");
    }
    for (std::size_t i = 0; i < kParamCount; ++i) {
        FUZZ_REQUIRE(fuzz::isNormalized(p.values[i]), "an accepted value is outside [0, 1]");
        if (!stored[i])
            FUZZ_REQUIRE(fuzz::sameBits(p.values[i], normalizedDefaults()[i]), "a missing value is not its default");
    }

    // What was read can be written, and write -> read -> write is a fixed point.
    PresetBytes written;
    std::string message;
    FUZZ_REQUIRE(writePresetBytes(p, written, message), "the writer refuses a preset the reader accepted");
    FUZZ_REQUIRE(written.size() == 984 + p.name.size(), "a written image has the wrong size");
    PresetData again;
    FUZZ_REQUIRE(readPresetBytes(written, again, message), "the reader refuses what the writer wrote");
    FUZZ_REQUIRE(again.name == p.name, "the name changed on re-reading");
    FUZZ_REQUIRE(fuzz::sameValues(again.values, p.values), "a value changed on re-reading");
    PresetBytes rewritten;
    FUZZ_REQUIRE(writePresetBytes(again, rewritten, message) && rewritten == written,
                 "writing a re-read preset gives other bytes");
}

void checkImage(std::span<const std::uint8_t> image) {
    PresetData preset{"\x01 untouched", fuzz::sentinelValues()};
    const PresetData before = preset;
    std::string message;
    if (readPresetBytes(image, preset, message)) {
        checkAccepted(image, preset);
        return;
    }
    FUZZ_REQUIRE(preset.name == before.name && fuzz::sameValues(preset.values, before.values),
                 "a refused image changed the caller's preset");
    FUZZ_REQUIRE(std::find(kReaderMessages.begin(), kReaderMessages.end(), message) != kReaderMessages.end(),
                 "a refusal without one of the reader's sentences");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> image(data, size);
    checkImage(image);
    // Random bytes almost never carry a correct CRC-32; the same image with a
    // fitting one reaches the name and record checks behind it.
    if (size >= 24 && size <= kMaxPresetFileBytes) {
        std::vector<std::uint8_t> sealed(image.begin(), image.end());
        fuzz::putLe32(sealed.data() + size - 4, presetCrc32(std::span<const std::uint8_t>(sealed).first(size - 4)));
        checkImage(sealed);
    }
    return 0;
}
