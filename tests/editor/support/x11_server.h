/*
 * Runs a private Xvfb as a child process for as long as one object lives. The constructor does all
 * the starting: it finds the program, forks, reads the display number from a pipe, sets DISPLAY
 * and opens a trial connection. A step that fails leaves a text in error_ instead of throwing, so
 * callers check running() before they connect. stop() undoes whatever was reached and serves both
 * late failures and the destructor. DISPLAY belongs to the whole process, so code that opens the
 * default display reaches this server only between construction and stop().
 */
#pragma once

#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zorvane::test {

// An X server of the tests' own: Xvfb on a display number it picks itself
// (-displayfd, so parallel runs never collide), with DISPLAY pointing at it while
// it runs. It never resets: a reset whenever the last client leaves would refuse
// the next test's connections for a moment. Without Xvfb, error() says so.
class XvfbServer {
public:
    XvfbServer() {
        const std::optional<std::string> program = findProgram("Xvfb");
        if (!program) {
            error_ = "Xvfb is not installed (Debian package xvfb): the X11 window tests need an X server.";
            return;
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            error_ = "Cannot create a pipe for Xvfb.";
            return;
        }
        // The number of the write end goes to the child as text; the descriptor stays open across
        // exec because pipe() sets no close-on-exec flag.
        const std::string fdText = std::to_string(fds[1]);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const int devNull = ::open("/dev/null", O_RDWR);
            ::dup2(devNull, STDIN_FILENO);
            ::dup2(devNull, STDOUT_FILENO);
            ::dup2(devNull, STDERR_FILENO);
            // The server is not ours to instrument: a sanitizer runtime preloaded
            // for the tests would make it fail at start or exit.
            ::unsetenv("LD_PRELOAD");
            ::execl(program->c_str(), "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                    "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        if (pid_ < 0) {
            ::close(fds[0]);
            error_ = "Cannot start Xvfb.";
            return;
        }
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        // Takes one byte at a time up to the newline, so "99\n" gives "99". The parent has closed
        // its write end, so a child that dies early, for instance when exec fails, shows as end of
        // file and ends the loop at once instead of using up the 15 seconds.
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char c = 0;
            const ssize_t n = ::read(fds[0], &c, 1);
            if (n <= 0 || c == '\n') break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) {
            error_ = "Xvfb did not report a display number.";
            stop();
            return;
        }
        display_ = ":" + number;
        if (const char* old = std::getenv("DISPLAY")) oldDisplay_ = old;
        ::setenv("DISPLAY", display_.c_str(), 1);
        Display* probe = XOpenDisplay(nullptr);
        if (probe == nullptr) {
            // Built before stop(), which clears display_.
            error_ = "Xvfb started on " + display_ + " but does not accept connections.";
            stop();
            return;
        }
        XCloseDisplay(probe);
    }
    ~XvfbServer() { stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Tells how construction went; the child is not asked again later.
    bool running() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& display() const { return display_; }

private:
    // Walks PATH as a shell does, an empty entry meaning the current directory: "/usr/bin::/bin"
    // tries /usr/bin, then ".", then /bin. The loop also runs with start equal to the size, so
    // that a trailing colon still yields its empty entry.
    static std::optional<std::string> findProgram(const char* name) {
        const char* path = std::getenv("PATH");
        std::string rest = path != nullptr ? path : "/usr/bin:/bin";
        std::size_t start = 0;
        while (start <= rest.size()) {
            const std::size_t colon = rest.find(':', start);
            const std::string dir = rest.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
        return std::nullopt;
    }

    // A second call does nothing, since pid_ and display_ are reset; the destructor relies on that
    // after a failed start.
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            // waitpid both tests for the exit and reaps the child, so no zombie remains. After
            // five seconds SIGKILL follows, and the wait may then block.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (::waitpid(pid_, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ::kill(pid_, SIGKILL);
                    ::waitpid(pid_, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            pid_ = -1;
        }
        // A non-empty display_ means DISPLAY was replaced; after an earlier failure the variable
        // is left untouched.
        if (!display_.empty()) {
            if (oldDisplay_)
                ::setenv("DISPLAY", oldDisplay_->c_str(), 1);
            else
                ::unsetenv("DISPLAY");
            display_.clear();
        }
    }

    pid_t pid_ = -1;
    std::string display_;
    // Empty when DISPLAY was not set at all, in which case stop() unsets it rather than leaving an
    // empty value.
    std::optional<std::string> oldDisplay_;
    std::string error_;
};

} // namespace zorvane::test
