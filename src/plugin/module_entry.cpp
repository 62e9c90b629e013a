#include "plugin/module_entry.h"

#include "base/source/updatehandler.h"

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

} // namespace

bool enterModule(void* handle) {
    if (++gEntryCount == 1) {
        createProcessWideObjects();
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

void createProcessWideObjects() {
    // The first controller's base class would create the SDK's singleton lock,
    // its singleton list and the update handler, on the assumption that this
    // first call never comes from two threads at once. Two threads creating
    // their first instances together could register the handler twice (and
    // free it twice at unload) or lock two different locks. The SDK releases
    // all three, once, when the module is unloaded.
    static const bool created = Steinberg::UpdateHandler::instance() != nullptr;
    (void)created;
}

ModuleInitializer::ModuleInitializer(ModuleFunction function) {
    if (function) initializers().push_back(function);
}

ModuleTerminator::ModuleTerminator(ModuleFunction function) {
    if (function) terminators().push_back(function);
}

void* moduleHandle() { return gModuleHandle; }

} // namespace zorvane
