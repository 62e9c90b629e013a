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

// The handle the host passed to the outermost module entry (the dlopen handle
// on Linux, the module instance on Windows); nullptr outside it.
void* moduleHandle();

} // namespace zorvane
