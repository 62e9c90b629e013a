#include "presets/preset_storage.h"

#include "presets/factory_bank.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvane {
namespace {

namespace fs = std::filesystem;

using test::TempDir;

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

void writeBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeText(const fs::path& p, const std::string& text) { writeBytes(p, {text.begin(), text.end()}); }

std::vector<std::uint8_t> readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// File name -> content of every regular file in `dir`.
std::map<std::string, std::vector<std::uint8_t>> snapshot(const fs::path& dir) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& e : fs::directory_iterator(dir))
        files[e.path().filename().string()] = e.is_regular_file() ? readBytes(e.path()) : std::vector<std::uint8_t>{};
    return files;
}

PresetData soundNamed(const std::string& name, int factoryIndex) {
    return PresetData{name, factoryPresetBank()[std::size_t(factoryIndex)].values};
}

PresetBytes imageOf(const PresetData& p) {
    PresetBytes image;
    std::string message;
    EXPECT_TRUE(writePresetBytes(p, image, message)) << message;
    return image;
}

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

// --- names and listing ------------------------------------------------------

TEST(PresetExtension, IsTheLastDotOfTheFileNameFoldedToLowerCase) {
    struct Case {
        const char* path;
        bool matches;
    };
    const Case cases[] = {
        {"a.zorvpreset", true},          {"/x/y/My Acid Preset.zorvpreset", true},
        {"c.ZORVPRESET", true},          {"c.ZorvPreset", true},
        {"a..zorvpreset", true},         {".hidden.zorvpreset", true},
        {".zorvpreset", false},          {"/x/.zorvpreset", false},
        {"a.zorvpreset.bak", false},     {"a.zorvpresets", false},
        {"a.zorvprese", false},          {"zorvpreset", false},
        {"dir.zorvpreset/a.txt", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasPresetExtension(c.path), c.matches) << c.path;

    EXPECT_EQ(presetNameFromPath("/x/My Acid Preset.zorvpreset"), "My Acid Preset");
    EXPECT_EQ(presetNameFromPath("Caf\xC3\xA9.ZORVPRESET"), "Caf\xC3\xA9");
    EXPECT_EQ(presetNameFromPath("a.b.zorvpreset"), "a.b");
}

TEST(ListUserPresets, KeepsRegularPresetFilesSortedWithAsciiFolding) {
    TempDir tmp;
    const fs::path& dir = tmp.path();
    for (const char* name : {"b.zorvpreset", "A.zorvpreset", "c.ZORVPRESET", "notes.txt", "e.zorvpreset.bak"})
        writeText(dir / name, "content");
    fs::create_directory(dir / "d.zorvpreset");
    fs::create_symlink(dir / "b.zorvpreset", dir / "linked.zorvpreset");
    fs::create_symlink(dir / "missing", dir / "dangling.zorvpreset");
    fs::create_directory_symlink(dir / "d.zorvpreset", dir / "dirlink.zorvpreset");

    std::string message = "stale";
    const std::vector<UserPresetEntry> list = listUserPresets(dir, message);
    EXPECT_EQ(message, "");
    std::vector<std::string> names;
    for (const auto& e : list) {
        names.push_back(e.name);
        EXPECT_EQ(e.path.parent_path(), dir);
        EXPECT_EQ(presetNameFromPath(e.path), e.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "c", "linked"}));
}

TEST(ListUserPresets, SortsByFoldedBytesPrefixesFirstNonAsciiLast) {
    TempDir tmp;
    // Expected order: '_' (0x5F) sorts before the folded letters although 'A'..'Z'
    // are below it, a prefix before its extensions, UTF-8 lead bytes after every
    // ASCII letter.
    const std::vector<std::string> expected = {"1 first", "_under", "Ab",           "abc",
                                               "ABD",     "zeta",   "\xC3\x89mile", "\xC3\xA9t\xC3\xA9"};
    for (auto it = expected.rbegin(); it != expected.rend(); ++it)
        writeText(tmp.path() / (*it + ".zorvpreset"), "x");
    std::string message;
    std::vector<std::string> names;
    for (const auto& e : listUserPresets(tmp.path(), message))
        names.push_back(e.name);
    EXPECT_EQ(message, "");
    EXPECT_EQ(names, expected);
}

TEST(ListUserPresets, AMissingFolderGivesItsMessageAndNothing) {
    TempDir tmp;
    writeText(tmp.path() / "file.zorvpreset", "x");
    for (const fs::path& folder : {tmp.path() / "absent", tmp.path() / "file.zorvpreset"}) {
        std::string message;
        EXPECT_TRUE(listUserPresets(folder, message).empty()) << folder;
        EXPECT_EQ(message, "Cannot open the user preset folder.") << folder;
    }
}

TEST(ProposedPresetFileName, PicksReferenceFactoryOrDefaultAndReplacesReservedCharacters) {
    ParamValues custom = normalizedDefaults();
    custom[ParamId::Cutoff] = 0.9;
    struct Case {
        const char* what;
        std::string reference;
        ParamValues current;
        std::string expected;
    };
    const Case cases[] = {
        {"reserved characters", "a<b>c:d\"e/f\\g|h?i*j", custom, "a-b-c-d-e-f-g-h-i-j.zorvpreset"},
        {"control characters",
         std::string("a\0b\tc\x1F"
                     "d",
                     7),
         custom, "a-b-c-d.zorvpreset"},
        {"UTF-8 and DEL kept", "Caf\xC3\xA9\x7F", custom, "Caf\xC3\xA9\x7F.zorvpreset"},
        {"reference wins over factory", "Mine", factoryPresetBank()[3].values, "Mine.zorvpreset"},
        {"factory name", "", factoryPresetBank()[5].values, "06  Init - Dry.zorvpreset"},
        {"no match", "", custom, "My Acid Preset.zorvpreset"},
    };
    for (const Case& c : cases) {
        PresetData reference;
        reference.name = c.reference;
        EXPECT_EQ(proposedPresetFileName(reference, c.current), c.expected) << c.what;
    }
}

// --- reading ----------------------------------------------------------------

TEST(ReadPresetFile, ReadsWhatSaveWrote) {
    TempDir tmp;
    const fs::path target = tmp.path() / "Round Trip.zorvpreset";
    PresetData saved = soundNamed("Stored Name", 11);
    saved.values[ParamId::Cutoff] = 0.123456789;
    std::string message;
    ASSERT_TRUE(savePresetFile(target, saved, message)) << message;
    EXPECT_EQ(readBytes(target), imageOf(saved));
    EXPECT_EQ(snapshot(tmp.path()).size(), 1u);

    PresetData loaded;
    ASSERT_TRUE(readPresetFile(target, loaded, message)) << message;
    EXPECT_EQ(loaded.name, "Stored Name");
    EXPECT_EQ(loaded.values, saved.values);
}

TEST(ReadPresetFile, SizeLimitAndOpenFailures) {
    TempDir tmp;
    const fs::path& dir = tmp.path();
    // A header that passes the first two checks: if the parser sees it, it says
    // "incomplete", which tells the size limit apart from the magic check.
    auto padded = [](std::size_t size) {
        PresetBytes b = {'Z', 'R', 'V', 'P', 'R', 'E', 'S', 'T', 1, 0, 0, 0};
        b.resize(size, 0);
        return b;
    };
    writeBytes(dir / "limit.zorvpreset", padded(65536));
    writeBytes(dir / "over.zorvpreset", padded(65537));
    writeBytes(dir / "empty.zorvpreset", {});
    writeText(dir / "text.zorvpreset", "just some text, not a preset");
    fs::create_directory(dir / "folder.zorvpreset");
    ASSERT_EQ(::mkfifo((dir / "fifo.zorvpreset").c_str(), 0600), 0);

    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"limit.zorvpreset", "The preset is incomplete or invalid."},
        {"over.zorvpreset", "The preset file is too large or unreadable."},
        {"empty.zorvpreset", "This is not a Zorvane .zorvpreset file."},
        {"text.zorvpreset", "This is not a Zorvane .zorvpreset file."},
        {"absent.zorvpreset", "Cannot open this preset file."},
        {"folder.zorvpreset", "Cannot open this preset file."},
        {"fifo.zorvpreset", "Cannot open this preset file."}, // and does not wait for a writer
    };
    for (const Case& c : cases) {
        PresetData out{"untouched", {}};
        out.values.fill(0.5);
        std::string message;
        EXPECT_FALSE(readPresetFile(dir / c.file, out, message)) << c.file;
        EXPECT_EQ(message, c.message) << c.file;
        EXPECT_EQ(out.name, "untouched") << c.file;
        EXPECT_EQ(out.values[ParamId::Cutoff], 0.5) << c.file;
    }
}

// --- saving -----------------------------------------------------------------

class SavePresetFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string message;
        ASSERT_TRUE(savePresetFile(target, oldPreset, message)) << message;
        before = snapshot(tmp.path());
        ASSERT_EQ(before.size(), 1u);
    }

    // The old file is intact and nothing else appeared or went away.
    void expectFolderUnchanged() { EXPECT_EQ(snapshot(tmp.path()), before); }

    TempDir tmp;
    fs::path target = tmp.path() / "Old.zorvpreset";
    PresetData oldPreset = soundNamed("Old", 2);
    PresetData newPreset = soundNamed("New", 9);
    std::map<std::string, std::vector<std::uint8_t>> before;
};

TEST_F(SavePresetFile, ReplacesAnExistingPresetCompletely) {
    std::string message;
    ASSERT_TRUE(savePresetFile(target, newPreset, message)) << message;
    const auto after = snapshot(tmp.path());
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after.at("Old.zorvpreset"), imageOf(newPreset));
}

TEST_F(SavePresetFile, RefusedSoundsLeaveTheOldFileAlone) {
    struct Case {
        const char* what;
        PresetData preset;
        const char* message;
    };
    PresetData nan = newPreset;
    nan.values[ParamId::Cutoff] = std::numeric_limits<double>::quiet_NaN();
    PresetData outOfRange = newPreset;
    outOfRange.values[ParamId::GatorPattern] = 1.5;
    PresetData badName = newPreset;
    badName.name = "line\nbreak";
    const Case cases[] = {
        {"NaN in the sound", nan, "Invalid sound setting. The preset was not saved."},
        {"value above 1", outOfRange, "Invalid sound setting. The preset was not saved."},
        {"name with a line break", badName,
         "Use a non-empty name (up to 512 UTF-8 bytes), without control characters."},
    };
    for (const Case& c : cases) {
        std::string message;
        EXPECT_FALSE(savePresetFile(target, c.preset, message)) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        expectFolderUnchanged();
    }
}

TEST_F(SavePresetFile, UnusableTargetsGiveTheirMessages) {
    writeText(tmp.path() / "plain-file", "x");
    before = snapshot(tmp.path());
    struct Case {
        const char* what;
        fs::path target;
        const char* message;
    };
    const Case cases[] = {
        {"no file name", tmp.path() / "", "Choose a preset filename."},
        // Works as root too: nobody can create a file below a regular file.
        {"parent is a file", tmp.path() / "plain-file" / "x.zorvpreset",
         "Cannot save in this folder. Choose a writable location."},
        {"missing folder", tmp.path() / "absent" / "x.zorvpreset",
         "Cannot save in this folder. Choose a writable location."},
    };
    for (const Case& c : cases) {
        std::string message;
        EXPECT_FALSE(savePresetFile(c.target, newPreset, message)) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        expectFolderUnchanged();
    }
}

TEST_F(SavePresetFile, AFailedRenameRemovesTheTemporaryFile) {
    // A folder in the target's place cannot be replaced by a file.
    const fs::path folderTarget = tmp.path() / "Folder.zorvpreset";
    fs::create_directory(folderTarget);
    writeText(folderTarget / "inside", "keep");
    before = snapshot(tmp.path());

    std::string message;
    EXPECT_FALSE(savePresetFile(folderTarget, newPreset, message));
    EXPECT_EQ(message, "Cannot finish saving. The previous preset was preserved.");
    expectFolderUnchanged();
    EXPECT_EQ(readBytes(folderTarget / "inside"), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
}

TEST_F(SavePresetFile, AFailedWriteRemovesTheTemporaryFile) {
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

TEST_F(SavePresetFile, SkipsTemporaryNamesThatExistAndGivesUpAfterSixtyFour) {
    const std::uint64_t pid = static_cast<std::uint64_t>(::getpid());
    auto occupy = [&](std::uint32_t first, int count) {
        for (int i = 0; i < count; ++i)
            writeText(temporaryPresetPath(target, pid, first + std::uint32_t(i)),
                      "someone else's " + std::to_string(i));
    };

    EXPECT_EQ(temporaryPresetPath("/x/My Acid Preset.zorvpreset", 5124, 0),
              fs::path("/x/My Acid Preset.zorvpreset.tmp-5124-0"));

    // 63 taken: the 64th attempt succeeds and the others' files are untouched.
    const std::uint32_t first = temporaryNameCounterValue();
    occupy(first, 63);
    auto expected = snapshot(tmp.path());
    std::string message;
    ASSERT_TRUE(savePresetFile(target, newPreset, message)) << message;
    EXPECT_EQ(temporaryNameCounterValue(), first + 64);
    expected["Old.zorvpreset"] = imageOf(newPreset);
    EXPECT_EQ(snapshot(tmp.path()), expected);

    // 64 taken: nothing is written and nothing changes.
    const std::uint32_t next = temporaryNameCounterValue();
    occupy(next, 64);
    expected = snapshot(tmp.path());
    EXPECT_FALSE(savePresetFile(target, oldPreset, message));
    EXPECT_EQ(message, "Cannot create a temporary preset file.");
    EXPECT_EQ(temporaryNameCounterValue(), next + 64);
    EXPECT_EQ(snapshot(tmp.path()), expected);
}

TEST_F(SavePresetFile, ConcurrentSavesLeaveOneCompleteImageAndNoTemporaryFiles) {
    constexpr int kThreads = 8;
    constexpr int kSavesEach = 20;
    std::vector<PresetBytes> images; // every saver's complete image
    std::vector<PresetData> presets;
    for (int t = 0; t < kThreads; ++t) {
        presets.push_back(soundNamed("Saver " + std::to_string(t), t));
        images.push_back(imageOf(presets.back()));
    }
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kSavesEach; ++i) {
                std::string message;
                if (!savePresetFile(target, presets[std::size_t(t)], message)) ++failures[std::size_t(t)];
            }
        });
    }
    for (auto& t : threads)
        t.join();

    for (int f : failures)
        EXPECT_EQ(f, 0);
    const auto after = snapshot(tmp.path());
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(std::count(images.begin(), images.end(), after.at("Old.zorvpreset")), 1);
}

} // namespace
} // namespace zorvane
