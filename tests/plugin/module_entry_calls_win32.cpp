#include "module_entry_calls.h"

#include <windows.h>

extern "C" {
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
bool InitDll();
bool ExitDll();
}

namespace zorvane::test {

bool enterAsAHost(void* handle) {
    return DllMain(static_cast<HINSTANCE>(handle), DLL_PROCESS_ATTACH, nullptr) && InitDll();
}
bool exitAsAHost() { return ExitDll(); }

} // namespace zorvane::test
