#pragma once

// The desktop tools the Linux binding relies on (zenity, kdialog, xdg-open), run as
// child processes, never through a shell. Both kinds are followed without blocking:
// see open_dialog.h.

#include "editor/x11/open_dialog.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace zorvane {

// The first existing executable `name` on PATH.
std::optional<std::string> findExecutable(const char* name);

// A dialog tool: stdin and stderr on /dev/null, what it prints on stdout collected.
// It runs in a process group of its own; destroying the object while it still runs
// ends that group (TERM, then KILL) and reaps the tool, so nothing is left behind.
class ToolProcess final : public OpenDialog {
public:
    struct Outcome {
        bool started = false; // the program was found and exec succeeded
        bool exited = false;  // it ended normally (not by a signal)
        int exitCode = -1;
        std::string output;
    };

    // Starts the program args[0] with the rest as its arguments. A program that
    // cannot be started has ended at once, with started false.
    explicit ToolProcess(const std::vector<std::string>& args);
    ~ToolProcess() override;

    // The run loop follows it by its timer alone: a tool may close its output and
    // run on, and a descriptor at its end would be readable for ever.
    bool step(int waitMs) override;
    // Final once step() has returned true.
    const Outcome& outcome() const { return outcome_; }
    // The tool's process while it runs (its windows carry it), -1 before and after.
    pid_t pid() const { return ended_ ? -1 : pid_; }

private:
    void readOutput();
    void closeOutput();

    pid_t pid_ = -1;
    int output_ = -1;
    bool ended_ = false;
    Outcome outcome_;
};

// A launcher that may keep running (a file manager opener): a short-lived child
// forks a watcher in a session of its own, the watcher runs the program and reports
// its exit status through a pipe. The verdict is the status, or success when the
// program is still running after `patience`: it then found something to open the
// folder with. Nothing is waited for on destruction; the watcher reaps the program.
class DetachedLaunch final : public OpenDialog {
public:
    DetachedLaunch(const std::vector<std::string>& args, std::chrono::milliseconds patience);
    ~DetachedLaunch() override;

    bool step(int waitMs) override;
    int descriptor() const override { return status_; }
    // Final once step() has returned true.
    bool succeeded() const { return succeeded_; }

private:
    int status_ = -1;
    bool ended_ = false;
    bool succeeded_ = false;
    std::chrono::steady_clock::time_point deadline_;
};

} // namespace zorvane
