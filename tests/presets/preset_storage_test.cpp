// User preset storage through the OS layer, the same on every platform. The
// platform's own folder lookup, refusals and failure modes are in
// preset_storage_<platform>_test.cpp.
#include "presets/preset_storage.h"

#include "presets/factory_bank.h"
#include "presets/storage_os.h"
#include "storage_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zorvane {
namespace {

using namespace storage_test;

// --- folder -----------------------------------------------------------------

// Points the user data folder at `root` (or at nothing) for one test.
class ScopedDataFolder {
public:
    explicit ScopedDataFolder(std::optional<fs::path> root) {
        setUserDataFolderLookup([root](fs::path& folder) {
            if (!root) return false;
            folder = *root;
            return true;
        });
    }
    ~ScopedDataFolder() { setUserDataFolderLookup({}); }
};

TEST(UserPresetFolder, EveryLevelIsCreatedBelowTheDataFolder) {
    TempDir tmp;
    const fs::path root = tmp.path() / u8path("D\xC3\xA4ta root");
    ScopedDataFolder data(root);
    fs::path folder;
    std::string message;
    ASSERT_TRUE(userPresetFolder(folder, message)) << message;
    EXPECT_EQ(folder, root / "Quenfield" / "Zorvane" / "Presets");
    EXPECT_TRUE(fs::is_directory(folder));
    // The existing folder is fine the second time, and a preset saved there is listed.
    ASSERT_TRUE(userPresetFolder(folder, message)) << message;
    ASSERT_TRUE(savePresetFile(folder / "One.zorvpreset", soundNamed("One", 0), message)) << message;
    const auto listed = listUserPresets(folder, message);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "One");
}

TEST(UserPresetFolder, AFolderThatCannotBeMadeOrFoundLeavesThePathAlone) {
    TempDir tmp;
    writeText(tmp.path() / "plain-file", "x");
    struct Case {
        const char* what;
        std::optional<fs::path> root;
        std::string message;
    };
    const Case cases[] = {
        {"no data folder", std::nullopt, storage_os::kNoUserDataFolderMessage},
        {"below a plain file", tmp.path() / "plain-file" / "data", "Cannot create your user preset folder."},
    };
    for (const Case& c : cases) {
        ScopedDataFolder data(c.root);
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
    EXPECT_EQ(presetNameFromPath(u8path("Caf\xC3\xA9.ZORVPRESET")), "Caf\xC3\xA9");
    EXPECT_EQ(presetNameFromPath("a.b.zorvpreset"), "a.b");
}

TEST(ListUserPresets, KeepsRegularPresetFilesSortedWithAsciiFolding) {
    TempDir tmp;
    const fs::path& dir = tmp.path();
    for (const char* name : {"b.zorvpreset", "A.zorvpreset", "c.ZORVPRESET", "notes.txt", "e.zorvpreset.bak"})
        writeText(dir / name, "content");
    fs::create_directory(dir / "d.zorvpreset");

    std::string message = "stale";
    const std::vector<UserPresetEntry> list = listUserPresets(dir, message);
    EXPECT_EQ(message, "");
    std::vector<std::string> names;
    for (const auto& e : list) {
        names.push_back(e.name);
        EXPECT_EQ(e.path.parent_path(), dir);
        EXPECT_EQ(presetNameFromPath(e.path), e.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "c"}));
}

TEST(ListUserPresets, SortsByFoldedBytesPrefixesFirstNonAsciiLast) {
    TempDir tmp;
    // Expected order: '_' (0x5F) sorts before the folded letters although 'A'..'Z'
    // are below it, a prefix before its extensions, UTF-8 lead bytes after every
    // ASCII letter.
    const std::vector<std::string> expected = {"1 first", "_under", "Ab",           "abc",
                                               "ABD",     "zeta",   "\xC3\x89mile", "\xC3\xA9t\xC3\xA9"};
    for (auto it = expected.rbegin(); it != expected.rend(); ++it)
        writeText(tmp.path() / u8path(*it + ".zorvpreset"), "x");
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

class SavePresetFile : public SaveFixture {};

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

TEST_F(SavePresetFile, SkipsTemporaryNamesThatExistAndGivesUpAfterSixtyFour) {
    // The platform tests check that this is the operating system's process ID.
    const std::uint64_t pid = storage_os::currentProcessId();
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

// Renaming onto a target another thread is replacing at the same moment may
// be refused on Windows (posix rename never refuses: the Linux tests require
// every save to succeed); a refused save says so and changes nothing.
TEST_F(SavePresetFile, ConcurrentSavesLeaveOneCompleteImageAndNoTemporaryFiles) {
    const ConcurrentSaves saves = saveConcurrently(target);
    for (const std::string& m : saves.failures)
        EXPECT_EQ(m, "Cannot finish saving. The previous preset was preserved.");
    const auto after = snapshot(tmp.path());
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(std::count(saves.images.begin(), saves.images.end(), after.at("Old.zorvpreset")), 1)
        << "not the image of one of the saves";
}

} // namespace
} // namespace zorvane
