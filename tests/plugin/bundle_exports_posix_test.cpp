// What the Linux module lets out: the three entry points and nothing else.
#include "zorvane_bundle_path.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace zorvane::test {
namespace {

TEST(Bundle, ExportsOnlyTheEntryPoints) {
    void* handle = dlopen(ZORVANE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    for (const char* name : {"GetPluginFactory", "ModuleEntry", "ModuleExit"})
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
    for (const char* name :
         {"InitDll", "ExitDll", "_ZN9Steinberg14gPluginFactoryE", "_ZN7zorvane10Controller14createInstanceEPv",
          "_ZN7zorvane18formatParamValueENS_7ParamIdEd"})
        EXPECT_EQ(dlsym(handle, name), nullptr) << name;
    dlclose(handle);
}

} // namespace
} // namespace zorvane::test
