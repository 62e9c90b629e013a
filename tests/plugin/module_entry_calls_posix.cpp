#include "module_entry_calls.h"

extern "C" {
bool ModuleEntry(void* sharedLibraryHandle);
bool ModuleExit();
}

namespace zorvane::test {

bool enterAsAHost(void* handle) { return ModuleEntry(handle); }
bool exitAsAHost() { return ModuleExit(); }

} // namespace zorvane::test
