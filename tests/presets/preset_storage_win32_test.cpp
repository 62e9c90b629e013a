// User preset storage on Windows: the roaming application-data folder and its
// message, names Windows forbids, a target another program holds open, files
// read while others write them.
#include "presets/preset_storage.h"

#include "presets/storage_os.h"
#include "storage_test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <string>
#include <vector>

namespace zorvane {
namespace {

using namespace storage_test;

// Closes a Win32 handle when the test is done with it.
struct ScopedHandle {
    HANDLE h;
    ~ScopedHandle() {
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
};

// --- folder -----------------------------------------------------------------

TEST(UserPresetFolder, AFailedLookupNamesTheWindowsUserFolder) {
    setUserDataFolderLookup([](fs::path&) { return false; });
    fs::path folder = "unchanged";
    std::string message;
    EXPECT_FALSE(userPresetFolder(folder, message));
    setUserDataFolderLookup({});
    EXPECT_EQ(message, "Cannot locate your Windows user folder.");
    EXPECT_EQ(folder, "unchanged");
}

// The real lookup, in the test runner's own Wine prefix only: run anywhere
// else, it would create folders in a real user's profile.
TEST(UserPresetFolder, LivesInTheRoamingApplicationData) {
    if (::GetEnvironmentVariableW(L"WINEPREFIX", nullptr, 0) == 0)
        GTEST_SKIP() << "only inside the private Wine prefix of the test runner";
    wchar_t appData[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)));
    fs::path folder;
    std::string message;
    ASSERT_TRUE(userPresetFolder(folder, message)) << message;
    EXPECT_EQ(folder, fs::path(appData) / "Quenfield" / "Zorvane" / "Presets");
    EXPECT_TRUE(fs::is_directory(folder));
}

// --- reading ----------------------------------------------------------------

TEST(ReadPresetFile, ReadsAFileAnotherProgramHasOpenForWriting) {
    TempDir tmp;
    const fs::path path = tmp.path() / "Shared.zorvpreset";
    std::string message;
    ASSERT_TRUE(savePresetFile(path, soundNamed("Shared", 4), message)) << message;
    ScopedHandle writer{::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    ASSERT_NE(writer.h, INVALID_HANDLE_VALUE);
    PresetData read;
    ASSERT_TRUE(readPresetFile(path, read, message)) << message;
    EXPECT_EQ(read.name, "Shared");
}

TEST(ReadPresetFile, DeviceNamesAreNoPresetFiles) {
    TempDir tmp;
    for (const char* name : {"NUL", "CON.zorvpreset", "nul.zorvpreset"}) {
        PresetData out{"untouched", {}};
        std::string message;
        EXPECT_FALSE(readPresetFile(tmp.path() / name, out, message)) << name;
        EXPECT_EQ(message, "Cannot open this preset file.") << name;
        EXPECT_EQ(out.name, "untouched") << name;
    }
}

// --- saving -----------------------------------------------------------------

class SavePresetFileOnWindows : public SaveFixture {};

TEST_F(SavePresetFileOnWindows, NamesWindowsForbidsAreRefusedBeforeAnythingIsWritten) {
    for (const char* name : {"a?b.zorvpreset", "a*b.zorvpreset", "a<b>.zorvpreset", "a|b.zorvpreset", "a\"b.zorvpreset",
                             "CON.zorvpreset", "NUL.zorvpreset", "com1.zorvpreset"}) {
        std::string message;
        EXPECT_FALSE(savePresetFile(tmp.path() / name, newPreset, message)) << name;
        EXPECT_EQ(message, "Cannot save in this folder. Choose a writable location.") << name;
        expectFolderUnchanged();
    }
}

TEST_F(SavePresetFileOnWindows, ATargetHeldOpenByAnotherProgramKeepsItsContent) {
    // Opened without FILE_SHARE_DELETE, as most programs open a file: it cannot be replaced meanwhile.
    ScopedHandle reader{::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr)};
    ASSERT_NE(reader.h, INVALID_HANDLE_VALUE);
    std::string message;
    EXPECT_FALSE(savePresetFile(target, newPreset, message));
    EXPECT_EQ(message, "Cannot finish saving. The previous preset was preserved.");
    expectFolderUnchanged();
}

TEST_F(SavePresetFileOnWindows, AReadOnlyTargetIsNotReplaced) {
    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    std::string message;
    const bool saved = savePresetFile(target, newPreset, message);
    ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(saved);
    EXPECT_EQ(message, "Cannot finish saving. The previous preset was preserved.");
    expectFolderUnchanged();
}

TEST_F(SavePresetFileOnWindows, NonAsciiNamesReachTheFileSystemAsUtf16) {
    const fs::path unicodeTarget = tmp.path() / u8path("S\xC3\xA4ge \xE2\x82\xAC \xF0\x9F\x8E\xB9.zorvpreset");
    std::string message;
    ASSERT_TRUE(savePresetFile(unicodeTarget, newPreset, message)) << message;
    EXPECT_EQ(unicodeTarget.filename().native(), L"S\u00e4ge \u20ac \U0001F3B9.zorvpreset");
    const auto listed = listUserPresets(tmp.path(), message);
    EXPECT_EQ(message, "");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1].name, "S\xC3\xA4ge \xE2\x82\xAC \xF0\x9F\x8E\xB9");
    PresetData read;
    ASSERT_TRUE(readPresetFile(listed[1].path, read, message)) << message;
    EXPECT_EQ(read.values, newPreset.values);
}

TEST(StorageOs, TemporaryNamesCarryTheProcessId) {
    EXPECT_EQ(storage_os::currentProcessId(), static_cast<std::uint64_t>(::GetCurrentProcessId()));
}

} // namespace
} // namespace zorvane
