#include "presets/storage_os.h"

#include <windows.h>

#include <shlobj.h>

#include <limits>

namespace zorvane::storage_os {

namespace {

// Closes a handle on every path out of a function; CloseHandle errors are
// only checked where they matter (after writing).
struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    explicit Handle(HANDLE handle) : h(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (valid()) ::CloseHandle(h);
    }
    bool valid() const { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    HANDLE release() {
        const HANDLE out = h;
        h = INVALID_HANDLE_VALUE;
        return out;
    }
};

// A name such as "NUL" or "COM1.zorvpreset" opens a device, not a file:
// reading one may wait for input forever, what is written there is gone, and
// creating one reports "exists". Windows takes the part of the last component
// before its first dot, trailing spaces dropped, as the device name.
bool namesADevice(const std::filesystem::path& path) {
    std::wstring name = path.filename().native();
    name = name.substr(0, name.find(L'.'));
    while (!name.empty() && name.back() == L' ')
        name.pop_back();
    for (wchar_t& c : name)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (name == device) return true;
    if (name.size() != 4 || (name.compare(0, 3, L"COM") != 0 && name.compare(0, 3, L"LPT") != 0)) return false;
    const wchar_t digit = name[3];
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

// The check after opening, for whatever else the system maps to a device.
bool isDiskFile(HANDLE h) { return ::GetFileType(h) == FILE_TYPE_DISK; }

bool writeAll(HANDLE h, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t left = bytes.size() - done;
        const DWORD chunk =
            left > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max() : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!::WriteFile(h, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

// Attributes of the file a directory entry names, reparse points (symbolic
// links, junctions) followed to their target.
bool targetAttributes(const std::filesystem::path& path, const WIN32_FIND_DATAW& found, DWORD& attributes) {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        attributes = found.dwFileAttributes;
        return true;
    }
    // FILE_FLAG_BACKUP_SEMANTICS lets this open folders too, so a link to a
    // folder is seen as one instead of failing.
    Handle target(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!target.valid() || !::GetFileInformationByHandle(target.h, &info)) return false;
    attributes = info.dwFileAttributes;
    return true;
}

} // namespace

const char* const kNoUserDataFolderMessage = "Cannot locate your Windows user folder.";

bool userDataFolder(std::filesystem::path& folder) {
    wchar_t buffer[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, buffer)) ||
        buffer[0] == L'\0')
        return false;
    folder = buffer;
    return true;
}

bool createDirectories(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return false;
    return std::filesystem::is_directory(folder, ec) && !ec;
}

ListOutcome listDirectory(const std::filesystem::path& folder, std::vector<DirEntry>& entries) {
    WIN32_FIND_DATAW found{};
    const std::filesystem::path pattern = folder / L"*";
    const HANDLE search =
        ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        // Only a drive's root folder can hold no entry at all ("." and ".." are missing there).
        return ::GetLastError() == ERROR_FILE_NOT_FOUND ? ListOutcome::Complete : ListOutcome::CannotOpen;
    }
    ListOutcome outcome = ListOutcome::Complete;
    try {
        do {
            const std::wstring_view name(found.cFileName);
            if (name == L"." || name == L"..") continue;
            DirEntry entry{folder / std::filesystem::path(name), false};
            DWORD attributes = 0;
            entry.regularFile = targetAttributes(entry.path, found, attributes) &&
                                (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
            entries.push_back(std::move(entry));
        } while (::FindNextFileW(search, &found));
        if (::GetLastError() != ERROR_NO_MORE_FILES) outcome = ListOutcome::AdvanceFailed;
    } catch (...) {
        ::FindClose(search);
        throw;
    }
    ::FindClose(search);
    return outcome;
}

ReadOutcome readFile(const std::filesystem::path& path, std::size_t limit, std::vector<std::uint8_t>& bytes) {
    if (namesADevice(path)) return ReadOutcome::CannotOpen;
    Handle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid() || !isDiskFile(file.h)) return ReadOutcome::CannotOpen;

    LARGE_INTEGER end{};
    if (!::SetFilePointerEx(file.h, LARGE_INTEGER{}, &end, FILE_END) || end.QuadPart < 0 ||
        static_cast<std::uint64_t>(end.QuadPart) > limit)
        return ReadOutcome::TooLargeOrUnreadable;
    if (!::SetFilePointerEx(file.h, LARGE_INTEGER{}, nullptr, FILE_BEGIN)) return ReadOutcome::TooLargeOrUnreadable;

    std::vector<std::uint8_t> data(static_cast<std::size_t>(end.QuadPart));
    std::size_t got = 0;
    while (got < data.size()) {
        DWORD n = 0;
        if (!::ReadFile(file.h, data.data() + got, static_cast<DWORD>(data.size() - got), &n, nullptr) || n == 0)
            return ReadOutcome::Incomplete;
        got += n;
    }
    bytes = std::move(data);
    return ReadOutcome::Ok;
}

CreateOutcome writeNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    if (namesADevice(path)) return CreateOutcome::CannotCreate;
    Handle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? CreateOutcome::AlreadyExists
                                                                           : CreateOutcome::CannotCreate;
    }
    if (!isDiskFile(file.h)) return CreateOutcome::CannotCreate;
    const bool written = writeAll(file.h, bytes) && ::FlushFileBuffers(file.h);
    const bool closed = ::CloseHandle(file.release()) != 0;
    return written && closed ? CreateOutcome::Written : CreateOutcome::WriteFailed;
}

bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Windows refuses to replace a read-only file; Wine replaces it. The user
    // who protected a preset that way keeps it on both.
    const DWORD attributes = ::GetFileAttributesW(to.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
    return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void removeFile(const std::filesystem::path& path) { (void)::DeleteFileW(path.c_str()); }

std::uint64_t currentProcessId() { return static_cast<std::uint64_t>(::GetCurrentProcessId()); }

} // namespace zorvane::storage_os
