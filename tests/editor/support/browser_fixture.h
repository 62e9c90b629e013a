#pragma once

// An attached editor with a private user preset folder, for the preset browser's flows.

#include "editor/preset_browser.h"
#include "params/param_specs.h"
#include "presets/preset_storage.h"
#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace zorvane::test {

class BrowserTest : public EditorFixture {
protected:
    void SetUp() override {
        attach();
        folder = presetFolderUnder(dataHome.path());
        std::filesystem::create_directories(folder);
    }

    PresetBrowser& browser() { return editor->browser(); }
    std::string shown() { return controller->displayedPresetName(); }

    // A sound that is no factory preset, different for every seed.
    static ParamValues userSound(int seed) {
        ParamValues v = normalizedDefaults();
        v[ParamId::Cutoff] = 0.1 + 0.01 * seed;
        v[ParamId::Resonance] = 0.33;
        return v;
    }
    std::filesystem::path writeUserPreset(const std::string& fileStem, int seed,
                                          const std::string& storedName = "Stored") {
        PresetData p;
        p.name = storedName;
        p.values = userSound(seed);
        const std::filesystem::path path = folder / (fileStem + ".zorvpreset");
        std::string message;
        EXPECT_TRUE(savePresetFile(path, p, message)) << message;
        return path;
    }
    bool anyValueEdit() const {
        return std::any_of(log.begin(), log.end(),
                           [](const EditEvent& e) { return e.kind == EditEvent::Kind::Perform; });
    }
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> texts;
        for (const auto& m : ui->messages) {
            EXPECT_EQ(m.title, "Zorvane - Presets");
            texts.push_back(m.text);
        }
        return texts;
    }

    std::filesystem::path folder;
};

} // namespace zorvane::test
