#pragma once

#include "editor/control_specs.h"
#include "editor/editor.h"
#include "editor/editor_platform.h"
#include "params/param_specs.h"
#include "plugin/controller.h"
#include "presets/preset_storage.h"
#include "edit_log.h"
#include "fake_platform_ui.h"
#include "fake_window.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace zorvane::test {

// The user preset folder of the fixture's data home.
inline std::filesystem::path presetFolderUnder(const std::filesystem::path& dataHome) {
    return dataHome / "Quenfield" / "Zorvane" / "Presets";
}

// A real, initialised Controller with a recording host handler, and a view on it
// attached to a fake window inside a fake parent. The platform UI is scripted; the
// view's snapshots use this platform's drawing backend.
class EditorFixture : public ::testing::Test {
protected:
    struct Point2 {
        int x;
        int y;
    };

    EditorFixture() {
        // The user preset folder lives under here for the whole test.
        useDataFolder(dataHome.path());
        controller = new Controller;
        controller->initialize(nullptr);
        controller->setComponentHandler(&handler);
        auto fake = std::make_unique<FakePlatformUi>();
        ui = fake.get();
        editor = new Editor(controller, std::move(fake), &makeRasterFrame);
        window.log = &log;
    }
    ~EditorFixture() override {
        if (editor) editor->release();
        controller->setComponentHandler(nullptr);
        controller->terminate();
        controller->release();
        setUserDataFolderLookup({});
    }

    void attach() { ASSERT_EQ(editor->attached(&parentWindow, Editor::kPlatformType), Steinberg::kResultOk); }

    // Where the user preset folder is made from now on: under `dataFolder`, as under
    // the platform's per-user data folder.
    static void useDataFolder(const std::filesystem::path& dataFolder) {
        setUserDataFolderLookup([dataFolder](std::filesystem::path& folder) {
            folder = dataFolder;
            return true;
        });
    }

    // Sets a value the way the host would (no edit reaches the handler).
    void setValue(ParamId id, double v) { controller->setParamNormalized(static_cast<Steinberg::Vst::ParamID>(id), v); }
    double value(ParamId id) const { return controller->getParamNormalized(static_cast<Steinberg::Vst::ParamID>(id)); }
    double plain(ParamId id) const { return normalizedToPlain(id, value(id)); }

    static const ControlSpec& row(ParamId id) { return kControlSpecs[static_cast<std::size_t>(controlIndexOf(id))]; }
    // The device point at the centre of a control (knob centre or button middle).
    Point2 centre(ParamId id) const {
        const ControlSpec& c = row(id);
        const double s = editor->scaleFactor();
        const double x = c.isButton ? c.x + c.width / 2 : c.x;
        const double y = c.isButton ? c.y + c.height / 2 : c.y;
        return {static_cast<int>(std::lround(x * s)), static_cast<int>(std::lround(y * s))};
    }
    // Device point of a logical one at the current scale.
    Point2 device(double x, double y) const {
        const double s = editor->scaleFactor();
        return {static_cast<int>(std::lround(x * s)), static_cast<int>(std::lround(y * s))};
    }
    void click(Point2 p) {
        editor->onLeftButtonDown(p.x, p.y);
        editor->onLeftButtonUp();
    }
    void selectPage(EditorPage page) {
        const Rect r = tabRect(static_cast<std::int32_t>(page));
        click(device(r.x + r.width / 2, r.y + r.height / 2));
    }

    TempDir dataHome;
    EditLog log;
    RecordingHandler handler{log};
    WindowRecord window;
    ScopedFakeWindows windows{window};
    int parentWindow = 0;
    Controller* controller = nullptr;
    FakePlatformUi* ui = nullptr;
    Editor* editor = nullptr;
};

} // namespace zorvane::test
