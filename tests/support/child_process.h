#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zorvane::test {

// A program the test starts and may end at any moment, the way a crash or the
// task manager ends a host: SIGKILL on Linux, TerminateProcess on Windows. Its
// standard output comes back through a pipe. One file per platform.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess(); // kills and reaps a child that is still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` with `args` (plain ASCII, passed as they are). False
    // with the reason in `error`.
    bool start(const std::filesystem::path& program, const std::vector<std::string>& args, std::string& error);
    // Waits for one byte of the child's output; false when the output ends.
    bool readByte(char& byte);
    // Ends the child at once and waits until it is gone. True when this call
    // ended it; false when it had ended by itself before, with how in `how`.
    bool kill(std::string& how);
    // The status the child exited with by itself (waiting for it to end), or
    // -1 when it was killed or never started.
    int endedWith();

private:
    struct Native;
    Native* native_ = nullptr;
};

} // namespace zorvane::test
