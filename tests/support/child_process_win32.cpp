#include "support/child_process.h"

#include <windows.h>

namespace zorvane::test {

namespace {
// The exit code TerminateProcess gives the child, so that its own exits can be told apart.
constexpr UINT kKilledExitCode = 0xDEAD;
} // namespace

struct ChildProcess::Native {
    PROCESS_INFORMATION process{};
    HANDLE output = nullptr;
    bool running = false;
    int exitStatus = -1; // when it exited by itself
};

ChildProcess::~ChildProcess() {
    if (!native_) return;
    if (native_->running) {
        std::string ignored;
        kill(ignored);
    }
    if (native_->output) ::CloseHandle(native_->output);
    if (native_->process.hProcess) ::CloseHandle(native_->process.hProcess);
    if (native_->process.hThread) ::CloseHandle(native_->process.hThread);
    delete native_;
}

bool ChildProcess::start(const std::filesystem::path& program, const std::vector<std::string>& args,
                         std::string& error) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        error = "CreatePipe failed: " + std::to_string(::GetLastError());
        return false;
    }
    // Only the write end goes to the child.
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    // Arguments are UTF-8, as the programs' own command-line readers take them back.
    std::wstring commandLine = L"\"" + program.native() + L"\"";
    for (const std::string& a : args) {
        std::wstring wide(a.size(), L'\0');
        const int n = a.empty() ? 0
                                : ::MultiByteToWideChar(CP_UTF8, 0, a.data(), static_cast<int>(a.size()), wide.data(),
                                                        static_cast<int>(wide.size()));
        wide.resize(static_cast<std::size_t>(n > 0 ? n : 0));
        commandLine += L" \"" + wide + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                          nullptr, nullptr, &startup, &process);
    const DWORD startError = ::GetLastError();
    ::CloseHandle(writeEnd);
    if (!started) {
        ::CloseHandle(readEnd);
        error = "cannot start " + program.string() + ": error " + std::to_string(startError);
        return false;
    }
    native_ = new Native{process, readEnd, true};
    return true;
}

bool ChildProcess::readByte(char& byte) {
    if (!native_) return false;
    DWORD n = 0;
    return ::ReadFile(native_->output, &byte, 1, &n, nullptr) && n == 1;
}

bool ChildProcess::kill(std::string& how) {
    if (!native_ || !native_->running) {
        how = "not running";
        return false;
    }
    ::TerminateProcess(native_->process.hProcess, kKilledExitCode);
    ::WaitForSingleObject(native_->process.hProcess, INFINITE);
    native_->running = false;
    DWORD code = 0;
    ::GetExitCodeProcess(native_->process.hProcess, &code);
    if (code == kKilledExitCode) return true;
    native_->exitStatus = static_cast<int>(code);
    how = "exited with status " + std::to_string(code);
    return false;
}

int ChildProcess::endedWith() {
    if (!native_) return -1;
    if (native_->running) {
        ::WaitForSingleObject(native_->process.hProcess, INFINITE);
        native_->running = false;
        DWORD code = 0;
        if (::GetExitCodeProcess(native_->process.hProcess, &code)) native_->exitStatus = static_cast<int>(code);
    }
    return native_->exitStatus;
}

} // namespace zorvane::test
