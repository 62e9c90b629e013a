// User preset storage on Linux: the XDG data folder, symbolic links and FIFOs
// in the preset folder, a write cut short by the file-size limit.
#include "presets/preset_storage.h"

#include "presets/storage_os.h"
#include "storage_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvane {
namespace {

using namespace storage_test;

// Sets or clears an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// --- folder -----------------------------------------------------------------

TEST(UserPresetFolder, IsCreatedWithEveryLevelUnderTheDataFolder) {
    TempDir tmp;
    const fs::path home = tmp.path() / "home";
    const fs::path xdg = tmp.path() / "xdg data";
    fs::create_directories(home);
    writeText(tmp.path() / "plain-file", "x");

    struct Case {
        const char* what;
        const char* xdg;
        const char* home;
        fs::path folder;
    };
    const std::string xdgText = xdg.string(), homeText = home.string();
    const Case cases[] = {
        {"XDG_DATA_HOME", xdgText.c_str(), homeText.c_str(), xdg / "Quenfield" / "Zorvane" / "Presets"},
        {"HOME only", nullptr, homeText.c_str(), home / ".local" / "share" / "Quenfield" / "Zorvane" / "Presets"},
        {"empty XDG_DATA_HOME", "", homeText.c_str(), home / ".local/share/Quenfield/Zorvane/Presets"},
        {"relative XDG_DATA_HOME", "relative/dir", homeText.c_str(), home / ".local/share/Quenfield/Zorvane/Presets"},
    };
    for (const Case& c : cases) {
        ScopedEnv x("XDG_DATA_HOME", c.xdg);
        ScopedEnv h("HOME", c.home);
        fs::path folder;
        std::string message;
        ASSERT_TRUE(userPresetFolder(folder, message)) << c.what << ": " << message;
        EXPECT_EQ(folder, c.folder) << c.what;
        EXPECT_TRUE(fs::is_directory(folder)) << c.what;
        // A second call finds the existing folder.
        ASSERT_TRUE(userPresetFolder(folder, message)) << c.what;
    }
}

TEST(UserPresetFolder, ReportsMissingOrUncreatableFolders) {
    TempDir tmp;
    writeText(tmp.path() / "plain-file", "x");
    const std::string underFile = (tmp.path() / "plain-file" / "data").string();
    struct Case {
        const char* what;
        const char* xdg;
        const char* home;
        const char* message;
    };
    const Case cases[] = {
        {"no data folder", nullptr, nullptr, "Cannot locate your user folder."},
        {"empty HOME", nullptr, "", "Cannot locate your user folder."},
        {"parent is a file", underFile.c_str(), nullptr, "Cannot create your user preset folder."},
    };
    for (const Case& c : cases) {
        ScopedEnv x("XDG_DATA_HOME", c.xdg);
        ScopedEnv h("HOME", c.home);
        fs::path folder = "unchanged";
        std::string message;
        EXPECT_FALSE(userPresetFolder(folder, message)) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_EQ(folder, "unchanged") << c.what;
    }
}

// --- listing and reading -----------------------------------------------------

TEST(ListUserPresets, FollowsSymbolicLinksToRegularFilesOnly) {
    TempDir tmp;
    const fs::path& dir = tmp.path();
    writeText(dir / "b.zorvpreset", "content");
    fs::create_directory(dir / "d.zorvpreset");
    fs::create_symlink(dir / "b.zorvpreset", dir / "linked.zorvpreset");
    fs::create_symlink(dir / "missing", dir / "dangling.zorvpreset");
    fs::create_directory_symlink(dir / "d.zorvpreset", dir / "dirlink.zorvpreset");
    ASSERT_EQ(::mkfifo((dir / "fifo.zorvpreset").c_str(), 0600), 0);

    std::string message = "stale";
    std::vector<std::string> names;
    for (const auto& e : listUserPresets(dir, message))
        names.push_back(e.name);
    EXPECT_EQ(message, "");
    EXPECT_EQ(names, (std::vector<std::string>{"b", "linked"}));
}

TEST(ReadPresetFile, AFifoIsRefusedWithoutWaitingForAWriter) {
    TempDir tmp;
    const fs::path fifo = tmp.path() / "fifo.zorvpreset";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    PresetData out{"untouched", {}};
    std::string message;
    EXPECT_FALSE(readPresetFile(fifo, out, message));
    EXPECT_EQ(message, "Cannot open this preset file.");
    EXPECT_EQ(out.name, "untouched");
}

// --- saving -----------------------------------------------------------------

class SavePresetFileOnLinux : public SaveFixture {};

TEST_F(SavePresetFileOnLinux, AFailedWriteRemovesTheTemporaryFile) {
    // Limit the file size below the image size: the write stops short with EFBIG.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    const bool saved = savePresetFile(target, newPreset, message);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(message, "Cannot finish saving. The previous preset was preserved.");
    expectFolderUnchanged();
}

TEST_F(SavePresetFileOnLinux, ConcurrentSavesOntoOneTargetAllSucceed) {
    const ConcurrentSaves saves = saveConcurrently(target);
    EXPECT_TRUE(saves.failures.empty()) << saves.failures.size() << " failed, the first with: " << saves.failures[0];
}

TEST(StorageOs, TemporaryNamesCarryTheProcessId) {
    EXPECT_EQ(storage_os::currentProcessId(), static_cast<std::uint64_t>(::getpid()));
}

} // namespace
} // namespace zorvane
