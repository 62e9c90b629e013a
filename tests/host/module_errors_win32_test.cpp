#include "host/module.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

namespace zorvane::host {
namespace {

namespace fs = std::filesystem;

TEST(ModuleErrors, BundlePathResolvesToTheWindowsLibrary) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "Thing.vst3");
    const fs::path bundle = dir.path() / "Thing.vst3";
    const fs::path expected = bundle / "Contents" / "x86_64-win" / "Thing.vst3";
    for (const std::string& spelling : {bundle.string(), bundle.string() + "\\", bundle.string() + "/"})
        EXPECT_EQ(fs::path(PluginModule::libraryPath(spelling)), expected) << spelling;
    // A single-file module (the older Windows layout) is loaded as it is.
    EXPECT_EQ(PluginModule::libraryPath("C:\\Plugins\\Thing.vst3"), "C:\\Plugins\\Thing.vst3");
}

TEST(ModuleErrors, ALibraryWithoutTheFactoryIsNoVst3Module) {
    wchar_t system[MAX_PATH] = {};
    ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH), 0u);
    const std::string kernel32 = (fs::path(system) / "kernel32.dll").string();
    std::string error;
    EXPECT_EQ(PluginModule::load(kernel32, error), nullptr);
    EXPECT_EQ(error.rfind("Not a VST 3 module (no GetPluginFactory): ", 0), 0u) << error;
}

TEST(ModuleErrors, ALoaderFailureCarriesTheSystemErrorCode) {
    test::TempDir dir;
    const fs::path garbage = dir.path() / "garbage.vst3";
    {
        HANDLE h =
            ::CreateFileW(garbage.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(h, "MZ not really", 13, &written, nullptr));
        ::CloseHandle(h);
    }
    std::string error;
    EXPECT_EQ(PluginModule::load(garbage.string(), error), nullptr);
    EXPECT_EQ(error.rfind("Cannot load the plug-in " + garbage.string() + ": ", 0), 0u) << error;
    // ERROR_BAD_EXE_FORMAT: the loader's own reason, not a made-up one.
    EXPECT_NE(error.find("(error 193)"), std::string::npos) << error;
}

} // namespace
} // namespace zorvane::host
