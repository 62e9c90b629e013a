#include "host/module.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zorvane::host {
namespace {

namespace fs = std::filesystem;

// Failures every platform reports alike; the platform's library layout and a
// real library that is no VST 3 module are in module_errors_<platform>_test.cpp.
TEST(ModuleErrors, EachFailureSaysWhatWentWrong) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "Empty.vst3");
    std::ofstream(dir.path() / "garbage.vst3") << "not a shared library";
    struct Case {
        fs::path path;
        std::string expectedStart;
    };
    const Case cases[] = {
        {dir.path() / "missing.vst3", "Plug-in not found: "},
        {dir.path() / "Empty.vst3", "Plug-in not found: "},
        {dir.path() / "garbage.vst3", "Cannot load the plug-in "},
    };
    for (const Case& c : cases) {
        std::string error;
        auto module = PluginModule::load(c.path.string(), error);
        EXPECT_EQ(module, nullptr) << c.path;
        EXPECT_EQ(error.rfind(c.expectedStart, 0), 0u) << c.path << ": " << error;
    }
}

} // namespace
} // namespace zorvane::host
