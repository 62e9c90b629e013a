#pragma once

#include "params/param_id.h"
#include "params/param_specs.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorvane {

// A named sound: the content of a .zorvpreset file and of the controller's
// reference preset. The values of the performance controls (pitch bend ..
// bypass) are carried along but never stored in a file.
struct PresetData {
    std::string name;                          // UTF-8; empty = "no user preset"
    ParamValues values = normalizedDefaults(); // normalised, indexed by ParamId
};

using PresetBytes = std::vector<std::uint8_t>;

// Largest preset image accepted anywhere (files, controller state).
inline constexpr std::size_t kMaxPresetFileBytes = 65536;
inline constexpr std::size_t kMaxPresetNameBytes = 512;
inline constexpr char kPresetExtension[] = ".zorvpreset";

// Builds the file image (magic, version 1, name, the 80 sound records in ID
// order, CRC-32). On failure `image` is left as it was and `message` holds
// the sentence to show the user.
bool writePresetBytes(const PresetData& preset, PresetBytes& image, std::string& message);

// True when writePresetBytes would accept `preset` (valid name, every sound
// value finite and inside [0, 1]).
bool isWritablePreset(const PresetData& preset);

// Parses a file image. Strict about structure, lenient about content: IDs
// without a record keep their defaults. On failure `preset` is left as it
// was and `message` holds the sentence to show the user.
bool readPresetBytes(std::span<const std::uint8_t> image, PresetData& preset, std::string& message);

// 1..512 bytes of well-formed UTF-8, no control characters or DEL, not only blanks.
bool isValidPresetName(std::string_view nameBytes);

// CRC-32 (ISO-HDLC, as zlib and PNG use it).
std::uint32_t presetCrc32(std::span<const std::uint8_t> bytes);

} // namespace zorvane
