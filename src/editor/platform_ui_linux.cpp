#if !defined(_WIN32)

#include "editor/platform_ui.h"

#if defined(ZORVANE_HAVE_X11)
#include "editor/x11/x11_message_box.h"
#include "editor/x11/x11_popup_menu.h"
#endif

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zorvane {
namespace {

constexpr const char* kNoDialogToolMessage =
    "No file dialog is available. Install zenity or kdialog to save and load presets.";
constexpr const char* kNoDisplayMessage = "The file dialog could not be opened.";

// A dialog tool prints one path; anything beyond this is not a path we want.
constexpr std::size_t kMaxCapturedOutput = 1 << 16;
// How long we wait to learn whether the file manager launcher failed. A launcher
// still running after this is taken as having succeeded.
constexpr int kLauncherVerdictMs = 3000;

std::optional<std::string> findExecutable(const char* name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr || *path == '\0') return std::nullopt;
    std::string_view rest(path);
    while (true) {
        const auto colon = rest.find(':');
        const std::string_view entry = rest.substr(0, colon);
        std::string candidate(entry.empty() ? std::string_view(".") : entry); // an empty entry is "."
        candidate += '/';
        candidate += name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(colon + 1);
    }
}

bool haveDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// argv for exec, built before fork: the child may only make async-signal-safe calls.
class ArgVector {
public:
    explicit ArgVector(const std::vector<std::string>& args) : storage_(args) {
        for (auto& a : storage_)
            pointers_.push_back(a.data());
        pointers_.push_back(nullptr);
    }
    char* const* get() { return pointers_.data(); }
    const char* file() const { return storage_.front().c_str(); }

private:
    std::vector<std::string> storage_;
    std::vector<char*> pointers_;
};

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

bool makePipe(Fd& readEnd, Fd& writeEnd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    return true;
}

int waitForChild(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

struct ChildOutcome {
    bool started = false; // the program was found and exec succeeded
    bool exited = false;  // it ended normally (not by a signal)
    int exitCode = -1;
    std::string output;
};

// Runs a program (never through a shell) with stdin and stderr on /dev/null and
// returns what it printed on stdout once it has ended.
ChildOutcome runCapturingOutput(const std::vector<std::string>& args) {
    ChildOutcome outcome;
    ArgVector argv(args);
    Fd outRead, outWrite, execRead, execWrite;
    if (!makePipe(outRead, outWrite) || !makePipe(execRead, execWrite)) return outcome;
    Fd devNull(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (devNull.get() < 0) return outcome;

    const pid_t pid = ::fork();
    if (pid < 0) return outcome;
    if (pid == 0) {
        ::dup2(devNull.get(), STDIN_FILENO);
        ::dup2(outWrite.get(), STDOUT_FILENO);
        ::dup2(devNull.get(), STDERR_FILENO);
        ::execvp(argv.file(), argv.get());
        const int err = errno;
        [[maybe_unused]] auto n = ::write(execWrite.get(), &err, sizeof err);
        ::_exit(127);
    }
    outWrite.reset();
    execWrite.reset();

    char buffer[4096];
    while (true) {
        const ssize_t n = ::read(outRead.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (outcome.output.size() < kMaxCapturedOutput) outcome.output.append(buffer, static_cast<std::size_t>(n));
    }
    int execError = 0;
    ssize_t got;
    do {
        got = ::read(execRead.get(), &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);

    const int status = waitForChild(pid);
    outcome.started = got != static_cast<ssize_t>(sizeof execError);
    if (status >= 0 && WIFEXITED(status)) {
        outcome.exited = true;
        outcome.exitCode = WEXITSTATUS(status);
    }
    return outcome;
}

// Starts a launcher that may keep running (a file manager opener) without leaving a
// zombie behind and without blocking for long: a short-lived child forks a watcher,
// the watcher runs the program and reports its exit status through a pipe.
bool launchDetached(const std::vector<std::string>& args) {
    ArgVector argv(args);
    Fd statusRead, statusWrite;
    if (!makePipe(statusRead, statusWrite)) return false;
    Fd devNull(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (devNull.get() < 0) return false;

    const pid_t first = ::fork();
    if (first < 0) return false;
    if (first == 0) {
        const pid_t watcher = ::fork();
        if (watcher != 0) ::_exit(watcher < 0 ? 1 : 0);
        ::setsid();
        const pid_t program = ::fork();
        if (program < 0) ::_exit(1);
        if (program == 0) {
            ::dup2(devNull.get(), STDIN_FILENO);
            ::dup2(devNull.get(), STDOUT_FILENO);
            ::dup2(devNull.get(), STDERR_FILENO);
            ::execvp(argv.file(), argv.get());
            ::_exit(127);
        }
        int status = 0;
        while (::waitpid(program, &status, 0) < 0 && errno == EINTR) {
        }
        const unsigned char verdict = (WIFEXITED(status) && WEXITSTATUS(status) == 0) ? 0 : 1;
        [[maybe_unused]] auto n = ::write(statusWrite.get(), &verdict, 1);
        ::_exit(0);
    }
    statusWrite.reset();
    const int firstStatus = waitForChild(first);
    if (firstStatus < 0 || !WIFEXITED(firstStatus) || WEXITSTATUS(firstStatus) != 0) return false;

    pollfd pfd{statusRead.get(), POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&pfd, 1, kLauncherVerdictMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return true; // still running: it found something to open the folder with
    unsigned char verdict = 1;
    ssize_t got;
    do {
        got = ::read(statusRead.get(), &verdict, 1);
    } while (got < 0 && errno == EINTR);
    return got == 1 && verdict == 0;
}

std::filesystem::path withDefaultExtension(std::filesystem::path path, const std::string& extension) {
    if (!extension.empty() && !path.filename().empty() && !path.filename().has_extension()) path += "." + extension;
    return path;
}

class LinuxPlatformUi final : public PlatformUi {
public:
    // Without an X display no item can be chosen, which every caller treats as a
    // cancelled menu.
    int popupMenu([[maybe_unused]] const std::vector<MenuItem>& items, [[maybe_unused]] ClientPoint anchor) override {
#if defined(ZORVANE_HAVE_X11)
        if (const auto chosen = x11::runPopupMenu(items, anchor)) return *chosen;
#endif
        return 0;
    }

    void messageBox(std::string_view title, std::string_view text) override {
#if defined(ZORVANE_HAVE_X11)
        if (x11::showMessageBox(title, text)) return;
#endif
        if (!haveDisplay()) return;
        if (auto zenity = findExecutable("zenity")) {
            runCapturingOutput(
                {*zenity, "--warning", "--no-markup", "--title=" + std::string(title), "--text=" + std::string(text)});
        } else if (auto kdialog = findExecutable("kdialog")) {
            runCapturingOutput({*kdialog, "--title", std::string(title), "--sorry", std::string(text)});
        }
    }

    FileDialogResult fileDialog(const FileDialogRequest& request) override {
        const auto zenity = findExecutable("zenity");
        const auto kdialog = zenity ? std::nullopt : findExecutable("kdialog");
        if (!zenity && !kdialog) return FileDialogResult::failed(kNoDialogToolMessage);
        if (!haveDisplay()) return FileDialogResult::failed(kNoDisplayMessage);

        const bool save = request.mode == FileDialogMode::Save;
        // A trailing separator makes both tools open the folder rather than select it.
        const std::string start =
            save ? (request.folder / request.proposedName).string() : (request.folder / "").string();
        std::vector<std::string> args;
        if (zenity) {
            args = {*zenity, "--file-selection", "--title=" + request.title, "--filename=" + start};
            if (save) {
                args.push_back("--save");
                args.push_back("--confirm-overwrite");
            }
            if (!request.filterPattern.empty())
                args.push_back("--file-filter=" + request.filterName + " | " + request.filterPattern);
        } else {
            args = {*kdialog, "--title", request.title, save ? "--getsavefilename" : "--getopenfilename", start};
            if (!request.filterPattern.empty()) args.push_back(request.filterPattern + "|" + request.filterName);
        }

        const ChildOutcome outcome = runCapturingOutput(args);
        if (!outcome.started || !outcome.exited) return FileDialogResult::failed();
        if (outcome.exitCode == 1) return FileDialogResult::cancelled();
        if (outcome.exitCode != 0) return FileDialogResult::failed();
        std::string chosen = outcome.output;
        if (!chosen.empty() && chosen.back() == '\n') chosen.pop_back();
        if (chosen.empty()) return FileDialogResult::cancelled();
        std::filesystem::path path(chosen);
        if (save) path = withDefaultExtension(std::move(path), request.defaultExtension);
        return FileDialogResult::chosen(std::move(path));
    }

    bool openFolder(const std::filesystem::path& folder) override {
        const auto opener = findExecutable("xdg-open");
        if (!opener) return false;
        return launchDetached({*opener, folder.string()});
    }
};

} // namespace

std::unique_ptr<PlatformUi> makePlatformUi() { return std::make_unique<LinuxPlatformUi>(); }

} // namespace zorvane

#endif
