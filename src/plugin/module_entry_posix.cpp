// The Linux module's entry points, called by the host right after dlopen and
// before dlclose.
#include "plugin/module_entry.h"

#include "pluginterfaces/base/fplatform.h"

extern "C" {
SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle);
SMTG_EXPORT_SYMBOL bool ModuleExit();
}

bool ModuleEntry(void* sharedLibraryHandle) { return zorvane::enterModule(sharedLibraryHandle); }
bool ModuleExit() { return zorvane::exitModule(); }
