#include "tools/render/tool_platform.h"

#include "host/strings.h"

#include <windows.h>

#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>

namespace zorvane::render {

std::filesystem::path executablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

// %CommonProgramFiles% of this 64-bit process is the 64-bit Common Files.
std::vector<std::filesystem::path> systemVst3Folders() {
    wchar_t buffer[MAX_PATH];
    const DWORD n = ::GetEnvironmentVariableW(L"CommonProgramFiles", buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    return {std::filesystem::path(std::wstring(buffer, n)) / L"VST3"};
}

bool stderrIsTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> out;
    // Steinberg's 16-bit character is wchar_t on Windows.
    for (int i = 0; i < count; ++i)
        out.push_back(host::toUtf8(wide[i], std::wcslen(wide[i])));
    ::LocalFree(wide);
    return out;
}

} // namespace zorvane::render
