#include "host/module.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zorvane::host {
namespace {

namespace fs = std::filesystem;

#if defined(__aarch64__)
constexpr const char* kArchitecture = "aarch64-linux";
constexpr const char* kSystemLibm = "/lib/aarch64-linux-gnu/libm.so.6";
#else
constexpr const char* kArchitecture = "x86_64-linux";
constexpr const char* kSystemLibm = "/lib/x86_64-linux-gnu/libm.so.6";
#endif

TEST(ModuleErrors, BundlePathResolvesToTheLinuxLibrary) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "Thing.vst3");
    const std::string expected = (dir.path() / "Thing.vst3" / "Contents" / kArchitecture / "Thing.so").string();
    EXPECT_EQ(PluginModule::libraryPath((dir.path() / "Thing.vst3").string()), expected);
    EXPECT_EQ(PluginModule::libraryPath((dir.path() / "Thing.vst3/").string()), expected);
    EXPECT_EQ(PluginModule::libraryPath("/some/lib.so"), "/some/lib.so");
}

TEST(ModuleErrors, ALibraryWithoutTheFactoryIsNoVst3Module) {
    std::string error;
    EXPECT_EQ(PluginModule::load(kSystemLibm, error), nullptr);
    EXPECT_EQ(error.rfind("Not a VST 3 module (no GetPluginFactory): ", 0), 0u) << error;
}

} // namespace
} // namespace zorvane::host
