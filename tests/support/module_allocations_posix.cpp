#include "support/module_allocations.h"

#include "support/alloc_counter.h"

namespace zorvane::test {

// The dynamic linker binds the module's operator new to the test program's.
ModuleAllocations::ModuleAllocations(const host::PluginModule& module) : module_(module.nativeHandle()) {}
ModuleAllocations::~ModuleAllocations() = default;
std::size_t ModuleAllocations::count() const { return allocationCount(); }

} // namespace zorvane::test
