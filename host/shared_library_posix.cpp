#include "host/shared_library.h"

#include <dlfcn.h>

namespace zorvane::host {

namespace {
using ModuleEntryFunc = bool (*)(void*);
using ModuleExitFunc = bool (*)();
} // namespace

const char* const kModuleEntryName = "ModuleEntry";

std::filesystem::path bundleLibraryPath(const std::filesystem::path& bundle) {
    return bundle / "Contents" / "x86_64-linux" / (bundle.stem().native() + ".so");
}

bool SharedLibrary::open(const std::filesystem::path& file, std::string& why) {
    close();
    handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* reason = ::dlerror();
        why = reason ? reason : "unknown error";
        return false;
    }
    return true;
}

bool SharedLibrary::enter(bool& present) {
    auto entry = reinterpret_cast<ModuleEntryFunc>(symbol("ModuleEntry"));
    present = entry != nullptr;
    return !entry || entry(handle_);
}

void SharedLibrary::exit() {
    if (auto exitFunc = reinterpret_cast<ModuleExitFunc>(symbol("ModuleExit"))) exitFunc();
}

void SharedLibrary::close() {
    if (handle_) ::dlclose(handle_);
    handle_ = nullptr;
}

void* SharedLibrary::symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

} // namespace zorvane::host
