// The Windows module's entry points: the host calls InitDll after LoadLibrary
// and ExitDll before FreeLibrary; the system calls DllMain around both.
#include "plugin/module_entry.h"

#include "pluginterfaces/base/fplatform.h"

#include <windows.h>

extern "C" {
SMTG_EXPORT_SYMBOL bool InitDll();
SMTG_EXPORT_SYMBOL bool ExitDll();
}

namespace {
HINSTANCE gInstance = nullptr;
}

// The instance handle comes only with the attach notification; the module
// hands it on at InitDll, and the editor registers its window class with it.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) gInstance = instance;
    return TRUE;
}

bool InitDll() { return zorvane::enterModule(gInstance); }
bool ExitDll() { return zorvane::exitModule(); }
