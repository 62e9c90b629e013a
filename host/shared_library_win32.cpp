#include "host/shared_library.h"

#include "host/strings.h"

#include <windows.h>

namespace zorvane::host {

namespace {

using InitDllFunc = bool (*)();
using ExitDllFunc = bool (*)();

// The system's sentence for a Win32 error code in UTF-8, without its line
// break, followed by the code itself (Wine has no text for some of them).
std::string describeError(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length > 0 && text ? std::wstring(text, length) : std::wstring();
    if (text) ::LocalFree(text);
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' || message.back() == L'.'))
        message.pop_back();
    // Steinberg's 16-bit character is wchar_t on Windows.
    std::string out = toUtf8(message.c_str(), message.size());
    return (out.empty() ? std::string("system error") : out) + " (error " + std::to_string(code) + ")";
}

} // namespace

const char* const kModuleEntryName = "InitDll";

std::filesystem::path bundleLibraryPath(const std::filesystem::path& bundle) {
    return bundle / L"Contents" / L"x86_64-win" / (bundle.stem().native() + L".vst3");
}

bool SharedLibrary::open(const std::filesystem::path& file, std::string& why) {
    close();
    // No "cannot find the DLL" message boxes from the system while a host probes a file.
    DWORD oldMode = 0;
    const bool modeSet = ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    handle_ = ::LoadLibraryW(file.c_str());
    const DWORD error = ::GetLastError();
    if (modeSet) ::SetThreadErrorMode(oldMode, nullptr);
    if (!handle_) {
        why = describeError(error);
        return false;
    }
    return true;
}

bool SharedLibrary::enter(bool& present) {
    auto entry = reinterpret_cast<InitDllFunc>(symbol("InitDll"));
    present = entry != nullptr;
    return !entry || entry();
}

void SharedLibrary::exit() {
    if (auto exitFunc = reinterpret_cast<ExitDllFunc>(symbol("ExitDll"))) exitFunc();
}

void SharedLibrary::close() {
    if (handle_) ::FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

void* SharedLibrary::symbol(const char* name) const {
    if (!handle_) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

} // namespace zorvane::host
