#include "host/module.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zorvane::host {
namespace {

namespace fs = std::filesystem;

class ModuleErrors : public ::testing::Test {
protected:
    test::TempDir tmp;
    const fs::path& dir = tmp.path();
};

TEST_F(ModuleErrors, BundlePathResolvesToTheLinuxLibrary) {
    fs::create_directories(dir / "Thing.vst3");
    EXPECT_EQ(PluginModule::libraryPath((dir / "Thing.vst3").string()),
              (dir / "Thing.vst3" / "Contents" / "x86_64-linux" / "Thing.so").string());
    EXPECT_EQ(PluginModule::libraryPath((dir / "Thing.vst3/").string()),
              (dir / "Thing.vst3" / "Contents" / "x86_64-linux" / "Thing.so").string());
    EXPECT_EQ(PluginModule::libraryPath("/some/lib.so"), "/some/lib.so");
}

TEST_F(ModuleErrors, EachFailureSaysWhatWentWrong) {
    fs::create_directories(dir / "Empty.vst3");
    std::ofstream(dir / "garbage.so") << "not a shared library";
    struct Case {
        std::string path;
        std::string expectedStart;
    };
    const Case cases[] = {
        {(dir / "missing.vst3").string(), "Plug-in not found: "},
        {(dir / "Empty.vst3").string(), "Plug-in not found: "},
        {(dir / "garbage.so").string(), "Cannot load the plug-in "},
        // A real library that is no VST 3 module.
        {"/lib/x86_64-linux-gnu/libm.so.6", "Not a VST 3 module (no GetPluginFactory): "},
    };
    for (const Case& c : cases) {
        std::string error;
        auto module = PluginModule::load(c.path, error);
        EXPECT_EQ(module, nullptr) << c.path;
        EXPECT_EQ(error.rfind(c.expectedStart, 0), 0u) << c.path << ": " << error;
    }
}

} // namespace
} // namespace zorvane::host
