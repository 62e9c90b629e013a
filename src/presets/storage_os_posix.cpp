#include "presets/storage_os.h"

#include <cerrno>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvane::storage_os {

namespace {

// Closes a descriptor on every path out of a function; close() errors are
// only checked where they matter (after writing).
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    int release() {
        const int f = fd;
        fd = -1;
        return f;
    }
};

int openRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

const char* const kNoUserDataFolderMessage = "Cannot locate your user folder.";

bool userDataFolder(std::filesystem::path& folder) {
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        folder = xdg;
        return true;
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        folder = std::filesystem::path(home) / ".local" / "share";
        return true;
    }
    return false;
}

bool createDirectories(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return false;
    return std::filesystem::is_directory(folder, ec) && !ec;
}

ListOutcome listDirectory(const std::filesystem::path& folder, std::vector<DirEntry>& entries) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return ListOutcome::CannotOpen;
    ListOutcome outcome = ListOutcome::Complete;
    try {
        for (;;) {
            errno = 0;
            const dirent* e = ::readdir(dir);
            if (e == nullptr) {
                if (errno != 0) outcome = ListOutcome::AdvanceFailed;
                break;
            }
            const std::string_view name(e->d_name);
            if (name == "." || name == "..") continue;
            DirEntry entry{folder / std::filesystem::path(name), false};
            struct stat st {};
            entry.regularFile = ::stat(entry.path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
            entries.push_back(std::move(entry));
        }
    } catch (...) {
        ::closedir(dir);
        throw;
    }
    ::closedir(dir);
    return outcome;
}

ReadOutcome readFile(const std::filesystem::path& path, std::size_t limit, std::vector<std::uint8_t>& bytes) {
    // O_NONBLOCK so that a FIFO picked by mistake cannot block the caller in open().
    Descriptor file(openRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.fd < 0) return ReadOutcome::CannotOpen;
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return ReadOutcome::CannotOpen;

    const off_t end = ::lseek(file.fd, 0, SEEK_END);
    if (end < 0 || static_cast<std::uint64_t>(end) > limit) return ReadOutcome::TooLargeOrUnreadable;
    if (::lseek(file.fd, 0, SEEK_SET) != 0) return ReadOutcome::TooLargeOrUnreadable;

    std::vector<std::uint8_t> data(static_cast<std::size_t>(end));
    std::size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(file.fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return ReadOutcome::Incomplete;
        got += static_cast<std::size_t>(n);
    }
    bytes = std::move(data);
    return ReadOutcome::Ok;
}

CreateOutcome writeNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    Descriptor file(openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.fd < 0) return errno == EEXIST ? CreateOutcome::AlreadyExists : CreateOutcome::CannotCreate;
    const bool written = writeAll(file.fd, bytes) && ::fsync(file.fd) == 0;
    const bool closed = ::close(file.release()) == 0;
    return written && closed ? CreateOutcome::Written : CreateOutcome::WriteFailed;
}

bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    // The data is already on disk; this makes the new directory entry durable.
    // Once rename has succeeded the target holds the new file whatever happens
    // here, so a failing folder sync cannot turn the save into a failure.
    std::filesystem::path parent = to.parent_path();
    if (parent.empty()) parent = ".";
    Descriptor dir(openRetrying(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0) (void)::fsync(dir.fd);
    return true;
}

void removeFile(const std::filesystem::path& path) { (void)::unlink(path.c_str()); }

std::uint64_t currentProcessId() { return static_cast<std::uint64_t>(::getpid()); }

} // namespace zorvane::storage_os
