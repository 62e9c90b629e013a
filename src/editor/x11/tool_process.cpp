#include "editor/x11/tool_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zorvane {
namespace {

// A dialog tool prints one path; anything beyond this is not a path we want.
constexpr std::size_t kMaxCapturedOutput = 1 << 16;
// How long a tool asked to end may take before it is killed.
constexpr auto kTerminateGrace = std::chrono::milliseconds(1000);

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
    int release() { return std::exchange(fd_, -1); }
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

// 0 while it runs, the pid once reaped, -1 when it is not ours to reap (any more).
pid_t reapIfEnded(pid_t pid, int& status) {
    pid_t r;
    do {
        r = ::waitpid(pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    return r;
}

void pause(int fd, int waitMs) {
    if (waitMs <= 0) return;
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, fd >= 0 ? 1 : 0, waitMs);
}

} // namespace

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

ToolProcess::ToolProcess(const std::vector<std::string>& args) {
    ended_ = true; // until it runs
    if (args.empty()) return;
    ArgVector argv(args);
    Fd outRead, outWrite, execRead, execWrite;
    if (!makePipe(outRead, outWrite) || !makePipe(execRead, execWrite)) return;
    Fd devNull(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (devNull.get() < 0) return;

    const pid_t pid = ::fork();
    if (pid < 0) return;
    if (pid == 0) {
        ::setpgid(0, 0);
        ::dup2(devNull.get(), STDIN_FILENO);
        ::dup2(outWrite.get(), STDOUT_FILENO);
        ::dup2(devNull.get(), STDERR_FILENO);
        ::execvp(argv.file(), argv.get());
        const int err = errno;
        [[maybe_unused]] auto n = ::write(execWrite.get(), &err, sizeof err);
        ::_exit(127);
    }
    // Both sides set the group, so that it exists whichever runs first.
    ::setpgid(pid, pid);
    outWrite.reset();
    execWrite.reset();

    // The exec either succeeds, closing the pipe, or reports its error: a moment.
    int execError = 0;
    ssize_t got;
    do {
        got = ::read(execRead.get(), &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof execError)) {
        waitForChild(pid);
        return;
    }
    pid_ = pid;
    outcome_.started = true;
    ::fcntl(outRead.get(), F_SETFL, ::fcntl(outRead.get(), F_GETFL) | O_NONBLOCK);
    output_ = outRead.release();
    ended_ = false;
}

ToolProcess::~ToolProcess() {
    closeOutput();
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    ::kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + kTerminateGrace;
    while (reapIfEnded(pid_, status) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-pid_, SIGKILL);
            ::kill(pid_, SIGKILL);
            waitForChild(pid_);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void ToolProcess::closeOutput() {
    if (output_ >= 0) ::close(output_);
    output_ = -1;
}

void ToolProcess::readOutput() {
    char buffer[4096];
    while (output_ >= 0) {
        const ssize_t n = ::read(output_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return; // nothing more for now
        if (n == 0) {
            closeOutput();
            return;
        }
        const std::size_t room = kMaxCapturedOutput - std::min(kMaxCapturedOutput, outcome_.output.size());
        outcome_.output.append(buffer, std::min(room, static_cast<std::size_t>(n)));
    }
}

bool ToolProcess::step(int waitMs) {
    if (ended_) return true;
    // Read first: a tool that fills the pipe would never end.
    readOutput();
    int status = 0;
    const pid_t reaped = reapIfEnded(pid_, status);
    if (reaped != 0) {
        // -1: someone else reaped it (a host reaping every child); the outcome is
        // unknown, so it counts as a failure.
        if (reaped == pid_ && WIFEXITED(status)) {
            outcome_.exited = true;
            outcome_.exitCode = WEXITSTATUS(status);
        }
        readOutput(); // whatever it printed before it ended
        closeOutput();
        pid_ = -1;
        ended_ = true;
        return true;
    }
    pause(output_, waitMs);
    return false;
}

DetachedLaunch::DetachedLaunch(const std::vector<std::string>& args, std::chrono::milliseconds patience) {
    ended_ = true;
    if (args.empty()) return;
    ArgVector argv(args);
    Fd statusRead, statusWrite;
    if (!makePipe(statusRead, statusWrite)) return;
    Fd devNull(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (devNull.get() < 0) return;

    const pid_t first = ::fork();
    if (first < 0) return;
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
    // The first child only forks the watcher: it ends at once.
    const int firstStatus = waitForChild(first);
    if (firstStatus < 0 || !WIFEXITED(firstStatus) || WEXITSTATUS(firstStatus) != 0) return;
    status_ = statusRead.release();
    deadline_ = std::chrono::steady_clock::now() + patience;
    ended_ = false;
}

DetachedLaunch::~DetachedLaunch() {
    if (status_ >= 0) ::close(status_);
}

bool DetachedLaunch::step(int waitMs) {
    if (ended_) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    pollfd p{status_, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&p, 1, std::clamp(static_cast<int>(left.count()), 0, std::max(0, waitMs)));
    } while (ready < 0 && errno == EINTR);
    if (ready > 0) {
        unsigned char verdict = 1;
        ssize_t got;
        do {
            got = ::read(status_, &verdict, 1);
        } while (got < 0 && errno == EINTR);
        succeeded_ = got == 1 && verdict == 0;
        ended_ = true;
    } else if (std::chrono::steady_clock::now() >= deadline_) {
        succeeded_ = true; // still running: it found something to open the folder with
        ended_ = true;
    }
    return ended_;
}

} // namespace zorvane
