#pragma once

// The recorded sound of the plug-in: short renders of the built-in acid line
// with the default sound, each factory preset and the every-stage sound, kept
// in tests/render/references as 24-bit FLAC. The test renders them again and
// compares; scripts/update-references.sh records them again after a change of
// the sound that is meant.

#include <filesystem>
#include <string>
#include <vector>

namespace zorvane::test {

struct ReferenceSound {
    std::string name;               // file stem: "default", "preset-01".."preset-24", "every-stage"
    std::vector<std::string> setup; // what the render tool gets to make this sound
};

// The 26 sounds. The every-stage sound is a preset file written into `work`.
std::vector<ReferenceSound> referenceSounds(const std::filesystem::path& work);

// Renders `sound` with the render tool at `tool` into `wav` (64-bit samples):
// 2 s of the acid line at 48000 Hz, no tail. False with the reason in `error`.
bool renderReference(const std::filesystem::path& tool, const ReferenceSound& sound, const std::filesystem::path& wav,
                     std::string& error);

// 24-bit samples keep 2^-24 (6e-8) of every value, far inside the tolerance
// the comparison allows, and compress to a few MB for all sounds as FLAC.
inline constexpr double kReferenceStep = 1.0 / 8388608.0; // 2^-23
inline constexpr double kReferenceTolerance = 1e-6;

// Writes the render `wav` as the 24-bit FLAC `flac`, each sample rounded to
// the nearest multiple of kReferenceStep. Refuses a render that reaches full
// scale, which 24 bits could not hold.
bool writeReference(const std::filesystem::path& wav, const std::filesystem::path& flac, std::string& error);

} // namespace zorvane::test
