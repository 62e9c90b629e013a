// SAVE AS through the Linux binding of the preset dialogs.
#include "editor/x11/platform_ui_linux.h"
#include "host/plug_frame.h"
#include "host/run_loop.h"
#include "presets/preset_storage.h"
#include "support/browser_fixture.h"
#include "support/fake_tools.h"
#include "support/scoped_env.h"
#include "support/scripted_dialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace zorvane {
namespace {

using namespace test;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

// SAVE AS through the Linux binding, its dialog tool scripted, its own windows
// scripted, followed through the host's run loop.
class LinuxSaveAsTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        env.set("PATH", tools.path().string());
        env.set("DISPLAY", kUnreachableDisplay);
        env.unset("WAYLAND_DISPLAY");
        linuxEditor =
            Steinberg::owned(new Editor(controller, makeLinuxPlatformUi(std::make_unique<ScriptedDialogs>(windows))));
        linuxEditor->setFrame(&frame);
        ASSERT_EQ(linuxEditor->attached(&parentWindow, "X11EmbedWindowID"), Steinberg::kResultOk);
    }
    void TearDown() override {
        linuxEditor->removed();
        linuxEditor->setFrame(nullptr);
    }

    bool pumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            runLoop.tick(20);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    std::string fileBytes(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    ScopedEnv env;
    TempDir tools;
    std::shared_ptr<ScriptedDialogs::State> windows = std::make_shared<ScriptedDialogs::State>();
    host::ManualRunLoop runLoop;
    host::RecordingPlugFrame frame{&runLoop};
    Steinberg::IPtr<Editor> linuxEditor;
};

TEST_F(LinuxSaveAsTest, ABareNameOfAnExistingPresetIsKeptOnCancelAndReplacedOnYes) {
    const fs::path existing = writeUserPreset("Existing", 3, "Existing");
    const std::string before = fileBytes(existing);
    setValue(ParamId::Cutoff, 0.777);
    // The user types the bare name; zenity confirmed nothing about Existing.zorvpreset.
    FakeTool zenity(tools.path(), "zenity", (folder / "Existing").string() + "\n", 0);

    for (const int button : {1, 0}) { // Cancel, then Replace
        windows->answers = {button};
        log.clear();
        const std::size_t asked = windows->opened.size() + 1;
        linuxEditor->browser().runPresetFileDialog(true);
        // Our window answers as soon as it opens, so the flow has ended once it was asked.
        ASSERT_TRUE(pumpUntil([&] { return windows->opened.size() == asked; })) << button;
        EXPECT_THAT(windows->opened.back().buttons, ElementsAre("Replace", "Cancel"));
        if (button == 1) {
            EXPECT_EQ(fileBytes(existing), before);
            EXPECT_TRUE(controller->referencePreset().name.empty());
            EXPECT_TRUE(log.empty());
        } else {
            PresetData onDisk;
            std::string message;
            ASSERT_TRUE(readPresetFile(existing, onDisk, message)) << message;
            EXPECT_NEAR(onDisk.values[ParamId::Cutoff], 0.777, 1e-12);
            EXPECT_EQ(shown(), "Existing");
            EXPECT_THAT(log, ElementsAre(EditEvent{EditEvent::Kind::Dirty}));
        }
    }
    EXPECT_EQ(zenity.calls(), 2);
    // No other file appeared beside it (no "Existing" without the extension either).
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

} // namespace
} // namespace zorvane
