#pragma once

// Helpers of the preset storage tests on every platform.

#include "presets/factory_bank.h"
#include "presets/preset_file.h"
#include "presets/preset_storage.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace zorvane::storage_test {

namespace fs = std::filesystem;
using test::TempDir;

// A path from UTF-8 text on every platform (a plain std::string would be
// read in the ANSI code page on Windows).
inline fs::path u8path(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

inline std::string utf8Name(const fs::path& p) {
    const std::u8string u = p.filename().u8string();
    return std::string(u.begin(), u.end());
}

inline void writeBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeText(const fs::path& p, const std::string& text) { writeBytes(p, {text.begin(), text.end()}); }

inline std::vector<std::uint8_t> readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// File name (UTF-8) -> content of every regular file in `dir`; folders map to nothing.
inline std::map<std::string, std::vector<std::uint8_t>> snapshot(const fs::path& dir) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& e : fs::directory_iterator(dir))
        files[utf8Name(e.path())] = e.is_regular_file() ? readBytes(e.path()) : std::vector<std::uint8_t>{};
    return files;
}

inline PresetData soundNamed(const std::string& name, int factoryIndex) {
    return PresetData{name, factoryPresetBank()[std::size_t(factoryIndex)].values};
}

inline PresetBytes imageOf(const PresetData& p) {
    PresetBytes image;
    std::string message;
    EXPECT_TRUE(writePresetBytes(p, image, message)) << message;
    return image;
}

struct ConcurrentSaves {
    std::vector<PresetBytes> images;   // what each saver's file looks like
    std::vector<std::string> failures; // the messages of the saves that failed
};

// Eight threads save their own sound onto `target` twenty times each, all at once.
inline ConcurrentSaves saveConcurrently(const fs::path& target) {
    constexpr int kThreads = 8;
    constexpr int kSavesEach = 20;
    ConcurrentSaves out;
    std::vector<PresetData> presets;
    for (int t = 0; t < kThreads; ++t) {
        presets.push_back(soundNamed("Saver " + std::to_string(t), t));
        out.images.push_back(imageOf(presets.back()));
    }
    std::vector<std::vector<std::string>> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kSavesEach; ++i) {
                std::string message;
                if (!savePresetFile(target, presets[std::size_t(t)], message))
                    failures[std::size_t(t)].push_back(message);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    for (const auto& f : failures)
        out.failures.insert(out.failures.end(), f.begin(), f.end());
    return out;
}

// A folder holding one saved preset, "Old.zorvpreset", and what it looked like.
class SaveFixture : public ::testing::Test {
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

} // namespace zorvane::storage_test
