#pragma once

#include "params/param_id.h"
#include "presets/preset_file.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zorvane {

struct UserPresetEntry {
    std::filesystem::path path; // full path as the file system gives it
    std::string name;           // file name without extension, UTF-8
};

inline constexpr int kTempNameAttempts = 64;

// The user preset folder: Quenfield/Zorvane/Presets below the per-user data
// folder ($XDG_DATA_HOME, else ~/.local/share, on Linux; the roaming
// application-data folder on Windows), looked up at every call and created on
// demand. On failure `folder` is left as it was and `message` holds the sentence.
bool userPresetFolder(std::filesystem::path& folder, std::string& message);

// Puts another lookup in place of the platform's per-user data folder, so that
// tests can keep the preset folder below a temporary root (or make the lookup
// fail); an empty function restores the platform's. The product never calls it.
// Not safe against a concurrent userPresetFolder.
using UserDataFolderLookup = std::function<bool(std::filesystem::path& folder)>;
void setUserDataFolderLookup(UserDataFolderLookup lookup);

// Regular files (symbolic links followed) with the .zorvpreset extension in
// `folder`, not recursive, sorted by name with ASCII letters folded.
// `message` is empty when the whole folder was read; otherwise it says what
// went wrong and the list holds what was found until then.
std::vector<UserPresetEntry> listUserPresets(const std::filesystem::path& folder, std::string& message);

// The file name's extension, ASCII-folded, is ".zorvpreset".
bool hasPresetExtension(const std::filesystem::path& path);

// The file name without its extension, as UTF-8: the name a preset gets when
// it is loaded from or saved to `path`.
std::string presetNameFromPath(const std::filesystem::path& path);

// Reads at most kMaxPresetFileBytes and parses them. On failure `preset` is
// left as it was and `message` holds the sentence.
bool readPresetFile(const std::filesystem::path& path, PresetData& preset, std::string& message);

// Writes a temporary file beside `target`, flushes it and renames it onto
// the target, so the target is always either the complete old file or the
// complete new one. A failed save leaves no temporary file behind.
bool savePresetFile(const std::filesystem::path& target, const PresetData& preset, std::string& message);

// The file name the save dialog proposes: the reference preset's name, else
// the matching factory preset's, else "My Acid Preset"; characters that file
// systems refuse replaced by "-", ".zorvpreset" appended. `current` is the
// captured sound.
std::string proposedPresetFileName(const PresetData& reference, const ParamValues& current);

// Temporary names: target + ".tmp-<pid>-<n>", n from one process-wide counter
// that every save attempt advances and nothing resets.
std::filesystem::path temporaryPresetPath(const std::filesystem::path& target, std::uint64_t processId,
                                          std::uint32_t number);
std::uint32_t temporaryNameCounterValue(); // the next n a save would use

} // namespace zorvane
