#pragma once

// The module's exported entry points, called the way the platform's loader
// and a host call them (module_entry_calls_<platform>.cpp).

namespace zorvane::test {

// Linux: ModuleEntry(handle). Windows: DllMain(handle, DLL_PROCESS_ATTACH), then InitDll().
bool enterAsAHost(void* handle);
// ModuleExit() or ExitDll().
bool exitAsAHost();

} // namespace zorvane::test
