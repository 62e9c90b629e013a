#include "presets/preset_storage.h"

#include "presets/factory_bank.h"
#include "presets/storage_os.h"

#include <algorithm>
#include <atomic>
#include <string_view>

namespace zorvane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCannotCreateFolder = "Cannot create your user preset folder.";
constexpr const char* kCannotOpenFolder = "Cannot open the user preset folder.";
constexpr const char* kIncompleteFolder = "Cannot read the complete user preset folder.";
constexpr const char* kCannotReadFolder = "Cannot read the user preset folder.";
constexpr const char* kCannotOpenFile = "Cannot open this preset file.";
constexpr const char* kTooLarge = "The preset file is too large or unreadable.";
constexpr const char* kIncompleteFile = "Cannot read the complete preset file.";
constexpr const char* kCannotReadFile = "Cannot read this preset file.";
constexpr const char* kNoFileName = "Choose a preset filename.";
constexpr const char* kNotWritable = "Cannot save in this folder. Choose a writable location.";
constexpr const char* kCannotFinish = "Cannot finish saving. The previous preset was preserved.";
constexpr const char* kNoTemporaryName = "Cannot create a temporary preset file.";

constexpr const char* kDefaultPresetFileStem = "My Acid Preset";

// Shared by every plug-in instance in the process, so that concurrent saves
// never try the same temporary name twice.
std::atomic<std::uint32_t> temporaryNameCounter{0};

UserDataFolderLookup& userDataFolderLookup() {
    static UserDataFolderLookup lookup;
    return lookup;
}

char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string foldedAscii(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), foldAscii);
    return out;
}

std::string toUtf8(const fs::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

bool isFileNameReserved(unsigned char c) {
    if (c < 0x20) return true;
    constexpr std::string_view reserved = "<>:\"/\\|?*";
    return reserved.find(static_cast<char>(c)) != std::string_view::npos;
}

} // namespace

void setUserDataFolderLookup(UserDataFolderLookup lookup) { userDataFolderLookup() = std::move(lookup); }

bool userPresetFolder(fs::path& folder, std::string& message) {
    try {
        fs::path base;
        const UserDataFolderLookup& lookup = userDataFolderLookup();
        if (!(lookup ? lookup(base) : storage_os::userDataFolder(base))) {
            message = storage_os::kNoUserDataFolderMessage;
            return false;
        }
        fs::path presets = base / "Quenfield" / "Zorvane" / "Presets";
        if (!storage_os::createDirectories(presets)) {
            message = kCannotCreateFolder;
            return false;
        }
        folder = std::move(presets);
        return true;
    } catch (...) {
        message = kCannotCreateFolder;
        return false;
    }
}

bool hasPresetExtension(const fs::path& path) {
    const std::string extension = toUtf8(path.filename().extension());
    return foldedAscii(extension) == kPresetExtension;
}

std::string presetNameFromPath(const fs::path& path) { return toUtf8(path.filename().stem()); }

std::vector<UserPresetEntry> listUserPresets(const fs::path& folder, std::string& message) {
    std::vector<UserPresetEntry> presets;
    std::vector<storage_os::DirEntry> entries; // outside the try: what was found survives a failure
    message.clear();
    try {
        const storage_os::ListOutcome outcome = storage_os::listDirectory(folder, entries);
        if (outcome == storage_os::ListOutcome::CannotOpen) {
            message = kCannotOpenFolder;
            return presets;
        }
        for (auto& e : entries) {
            if (!e.regularFile || !hasPresetExtension(e.path)) continue;
            std::string name = presetNameFromPath(e.path);
            presets.push_back({std::move(e.path), std::move(name)});
        }
        if (outcome == storage_os::ListOutcome::AdvanceFailed) message = kIncompleteFolder;

        // Fold once, not in every comparison.
        std::vector<std::pair<std::string, std::size_t>> keys;
        keys.reserve(presets.size());
        for (std::size_t i = 0; i < presets.size(); ++i)
            keys.emplace_back(foldedAscii(presets[i].name), i);
        std::sort(keys.begin(), keys.end());
        std::vector<UserPresetEntry> sorted;
        sorted.reserve(presets.size());
        for (const auto& k : keys)
            sorted.push_back(std::move(presets[k.second]));
        return sorted;
    } catch (...) {
        message = kCannotReadFolder;
        if (presets.empty()) {
            try {
                for (auto& e : entries)
                    if (e.regularFile && hasPresetExtension(e.path))
                        presets.push_back({e.path, presetNameFromPath(e.path)});
            } catch (...) {
            }
        }
        return presets;
    }
}

bool readPresetFile(const fs::path& path, PresetData& preset, std::string& message) {
    try {
        std::vector<std::uint8_t> bytes;
        switch (storage_os::readFile(path, kMaxPresetFileBytes, bytes)) {
        case storage_os::ReadOutcome::Ok: break;
        case storage_os::ReadOutcome::CannotOpen: message = kCannotOpenFile; return false;
        case storage_os::ReadOutcome::TooLargeOrUnreadable: message = kTooLarge; return false;
        case storage_os::ReadOutcome::Incomplete: message = kIncompleteFile; return false;
        }
        return readPresetBytes(bytes, preset, message);
    } catch (...) {
        message = kCannotReadFile;
        return false;
    }
}

fs::path temporaryPresetPath(const fs::path& target, std::uint64_t processId, std::uint32_t number) {
    fs::path::string_type name = target.native();
    const std::string suffix = ".tmp-" + std::to_string(processId) + "-" + std::to_string(number);
    name.append(suffix.begin(), suffix.end());
    return fs::path(std::move(name));
}

std::uint32_t temporaryNameCounterValue() { return temporaryNameCounter.load(); }

bool savePresetFile(const fs::path& target, const PresetData& preset, std::string& message) {
    PresetBytes image;
    if (!writePresetBytes(preset, image, message)) return false;
    if (!target.has_filename()) {
        message = kNoFileName;
        return false;
    }

    fs::path temporary;
    bool created = false;
    try {
        const std::uint64_t pid = storage_os::currentProcessId();
        for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
            temporary = temporaryPresetPath(target, pid, temporaryNameCounter.fetch_add(1));
            const storage_os::CreateOutcome outcome = storage_os::writeNewFile(temporary, image);
            if (outcome == storage_os::CreateOutcome::AlreadyExists) continue;
            if (outcome == storage_os::CreateOutcome::CannotCreate) {
                message = kNotWritable;
                return false;
            }
            created = true;
            if (outcome == storage_os::CreateOutcome::Written && storage_os::replaceFile(temporary, target))
                return true;
            storage_os::removeFile(temporary);
            message = kCannotFinish;
            return false;
        }
        message = kNoTemporaryName;
        return false;
    } catch (...) {
        if (created) storage_os::removeFile(temporary);
        message = kCannotFinish;
        return false;
    }
}

std::string proposedPresetFileName(const PresetData& reference, const ParamValues& current) {
    std::string name;
    if (!reference.name.empty()) {
        name = reference.name;
    } else if (const int match = findMatchingFactoryPreset(current); match >= 0) {
        name = factoryPresetBank()[static_cast<std::size_t>(match)].name;
    } else {
        name = kDefaultPresetFileStem;
    }
    for (char& c : name)
        if (isFileNameReserved(static_cast<unsigned char>(c))) c = '-';
    return name + kPresetExtension;
}

} // namespace zorvane
