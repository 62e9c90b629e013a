#pragma once

namespace zorvane {

// Work the module does once when a host first enters it and undoes when the
// host leaves it for the last time (nested entries are counted). Declare a
// namespace-scope ModuleInitializer / ModuleTerminator to register a function;
// they run in registration order.
using ModuleFunction = void (*)();

struct ModuleInitializer {
    explicit ModuleInitializer(ModuleFunction function);
};

struct ModuleTerminator {
    explicit ModuleTerminator(ModuleFunction function);
};

// Creates the process-wide objects the module and the SDK would otherwise
// create lazily when the first instances are made. Safe to call from several
// threads at once; only the first call does anything. The entry points and
// GetPluginFactory call it, so hosts that skip the entry points are covered.
void createProcessWideObjects();

// The handle the host passed to the outermost module entry (the dlopen handle
// on Linux, the module instance on Windows); nullptr outside it.
void* moduleHandle();

// What the platform's exported entry points do (module_entry_posix.cpp:
// ModuleEntry/ModuleExit; module_entry_win32.cpp: DllMain, InitDll/ExitDll).
// The first entry records `handle` and runs the initialisers; the matching
// last exit runs the terminators. Both report success.
bool enterModule(void* handle);
bool exitModule();

} // namespace zorvane
