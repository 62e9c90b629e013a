#include "support/child_process.h"

#include <cerrno>
#include <cstring>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zorvane::test {

struct ChildProcess::Native {
    pid_t pid = -1;
    int output = -1;
    int exitStatus = -1; // when it exited by itself
};

ChildProcess::~ChildProcess() {
    if (!native_) return;
    if (native_->pid > 0) {
        std::string ignored;
        kill(ignored);
    }
    if (native_->output >= 0) ::close(native_->output);
    delete native_;
}

bool ChildProcess::start(const std::filesystem::path& program, const std::vector<std::string>& args,
                         std::string& error) {
    int fds[2];
    if (::pipe(fds) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<std::string> argvText{program.string()};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int status = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (status != 0) {
        ::close(fds[0]);
        error = "cannot start " + program.string() + ": " + std::strerror(status);
        return false;
    }
    native_ = new Native{pid, fds[0]};
    return true;
}

bool ChildProcess::readByte(char& byte) {
    if (!native_) return false;
    ssize_t n;
    do {
        n = ::read(native_->output, &byte, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1;
}

bool ChildProcess::kill(std::string& how) {
    if (!native_ || native_->pid <= 0) {
        how = "not running";
        return false;
    }
    ::kill(native_->pid, SIGKILL);
    int status = 0;
    while (::waitpid(native_->pid, &status, 0) < 0 && errno == EINTR) {
    }
    native_->pid = -1;
    if (WIFEXITED(status)) native_->exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
    how = WIFEXITED(status) ? "exited with status " + std::to_string(WEXITSTATUS(status))
                            : "ended by signal " + std::to_string(WTERMSIG(status));
    return false;
}

int ChildProcess::endedWith() {
    if (!native_) return -1;
    if (native_->pid > 0) {
        int status = 0;
        while (::waitpid(native_->pid, &status, 0) < 0 && errno == EINTR) {
        }
        native_->pid = -1;
        if (WIFEXITED(status)) native_->exitStatus = WEXITSTATUS(status);
    }
    return native_->exitStatus;
}

} // namespace zorvane::test
