#include "plugin/module_entry.h"

#include "pluginterfaces/base/fplatform.h"

#include <vector>

namespace zorvane {

namespace {

std::vector<ModuleFunction>& initializers() {
    static std::vector<ModuleFunction> functions;
    return functions;
}

std::vector<ModuleFunction>& terminators() {
    static std::vector<ModuleFunction> functions;
    return functions;
}

// Hosts call the entry points from their main thread.
int gEntryCount = 0;
void* gModuleHandle = nullptr;

bool enterModule(void* handle) {
    if (++gEntryCount == 1) {
        gModuleHandle = handle;
        for (ModuleFunction f : initializers())
            f();
    }
    return true;
}

bool exitModule() {
    // An unmatched exit must not drive the count negative, or the next entry
    // would skip the initialisers.
    if (gEntryCount == 0) return true;
    if (--gEntryCount == 0) {
        for (ModuleFunction f : terminators())
            f();
        gModuleHandle = nullptr;
    }
    return true;
}

} // namespace

ModuleInitializer::ModuleInitializer(ModuleFunction function) {
    if (function) initializers().push_back(function);
}

ModuleTerminator::ModuleTerminator(ModuleFunction function) {
    if (function) terminators().push_back(function);
}

void* moduleHandle() { return gModuleHandle; }

} // namespace zorvane

#if defined(_WIN32)
#include <windows.h>

extern "C" {
SMTG_EXPORT_SYMBOL bool InitDll();
SMTG_EXPORT_SYMBOL bool ExitDll();
}

namespace {
HINSTANCE gInstance = nullptr;
}

// The editor registers its window class with the instance handle.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) gInstance = instance;
    return TRUE;
}

bool InitDll() { return zorvane::enterModule(gInstance); }
bool ExitDll() { return zorvane::exitModule(); }

#else

extern "C" {
SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle);
SMTG_EXPORT_SYMBOL bool ModuleExit();
}

bool ModuleEntry(void* sharedLibraryHandle) { return zorvane::enterModule(sharedLibraryHandle); }
bool ModuleExit() { return zorvane::exitModule(); }

#endif
