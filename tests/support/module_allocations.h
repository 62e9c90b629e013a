#pragma once

#include "host/module.h"

#include <cstddef>

namespace zorvane::test {

// Counts heap allocations made by the test program and by one loaded plug-in
// module, from construction to destruction. On Linux the module's operator
// new and malloc resolve to the test program's counting ones
// (alloc_counter.cpp). A Windows DLL brings its own C++ runtime, whose
// allocations end in the C runtime's malloc family imported from msvcrt.dll:
// there the module's import table entries for those functions are pointed at
// counting wrappers for the counter's lifetime. One file per platform; link
// alloc_counter.cpp too (zorvane_add_test ... ALLOC_COUNTER).
class ModuleAllocations {
public:
    explicit ModuleAllocations(const host::PluginModule& module);
    ~ModuleAllocations();
    ModuleAllocations(const ModuleAllocations&) = delete;
    ModuleAllocations& operator=(const ModuleAllocations&) = delete;

    // Allocations so far, in the program and in the module.
    std::size_t count() const;

private:
    void* module_ = nullptr;
    [[maybe_unused]] int redirected_ = 0; // import table entries pointed at the counters (Windows only)
};

} // namespace zorvane::test
