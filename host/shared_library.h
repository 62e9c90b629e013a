#pragma once

#include <filesystem>
#include <string>

namespace zorvane::host {

// The platform's side of loading a VST 3 module: the library file inside a
// bundle, opening and closing it, finding its symbols, and its entry points
// (ModuleEntry/ModuleExit on Linux, InitDll/ExitDll on Windows). One file per
// platform (shared_library_posix.cpp, shared_library_win32.cpp).
class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary() { close(); }
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // False with the system's reason in `why`.
    bool open(const std::filesystem::path& file, std::string& why);
    // The module's own entry point, when it has one. `present` tells whether it
    // does; the result is what it returned (true when there is none).
    bool enter(bool& present);
    // The exit point matching a successful enter().
    void exit();
    void close();

    bool isOpen() const { return handle_ != nullptr; }
    void* symbol(const char* name) const;
    // The dlopen handle or the HMODULE.
    void* nativeHandle() const { return handle_; }

private:
    void* handle_ = nullptr;
};

// The name of the module entry point enter() calls, for messages.
extern const char* const kModuleEntryName;

// Contents/x86_64-linux/X.so (aarch64-linux on ARM64) or Contents/x86_64-win/X.vst3.
// Contents/x86_64-linux/X.so or Contents/x86_64-win/X.vst3.
std::filesystem::path bundleLibraryPath(const std::filesystem::path& bundle);

} // namespace zorvane::host
