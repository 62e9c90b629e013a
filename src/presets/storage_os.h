#pragma once

// The few file-system operations user preset storage needs, one file per
// platform (storage_os_posix.cpp, storage_os_win32.cpp; CMake picks one).
// Nothing here knows about presets; preset_storage.cpp turns the outcomes
// into user messages.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace zorvane::storage_os {

// The per-user data folder the preset folder lives under, looked up at every
// call: $XDG_DATA_HOME or ~/.local/share on Linux, the roaming application-data
// folder on Windows.
bool userDataFolder(std::filesystem::path& folder);

// What the user is told when userDataFolder fails; it names the platform's folder.
extern const char* const kNoUserDataFolderMessage;

// Creates `folder` and every missing parent; an existing folder is fine.
bool createDirectories(const std::filesystem::path& folder);

struct DirEntry {
    std::filesystem::path path;
    bool regularFile; // status (symbolic links followed) was readable and says regular file
};

enum class ListOutcome {
    Complete,
    CannotOpen,    // the folder could not be opened at all
    AdvanceFailed, // reading the next entry failed; entries holds what came before
};

// Not recursive; "." and ".." are left out.
ListOutcome listDirectory(const std::filesystem::path& folder, std::vector<DirEntry>& entries);

enum class ReadOutcome {
    Ok,
    CannotOpen,
    TooLargeOrUnreadable, // size unknown or above the limit; nothing was read
    Incomplete,           // fewer bytes arrived than the size said
};

// Reads a whole regular file of at most `limit` bytes.
ReadOutcome readFile(const std::filesystem::path& path, std::size_t limit, std::vector<std::uint8_t>& bytes);

enum class CreateOutcome {
    Written, // created, every byte written, flushed to disk, closed
    AlreadyExists,
    CannotCreate,
    WriteFailed, // created by this call but writing, flushing or closing failed; the file is still there
};

// Creates `path` exclusively (never opens an existing file) and writes `bytes` durably.
CreateOutcome writeNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Moves `from` onto `to` in one step, replacing `to`, and makes the move durable.
bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

void removeFile(const std::filesystem::path& path);

std::uint64_t currentProcessId();

} // namespace zorvane::storage_os
