/*
 * Renders editor frames to PNG files and reads single pixels back to prove that size, page and
 * parameter values reached the picture. The same drawing is exercised at three levels:
 * writeSnapshotPng with a paint model, renderPng on a view tied to a controller, and the render
 * tool as a child process. Expected points are given in the 1040 x 780 layout and multiplied by
 * the scale, so moving a control or tab in the layout also moves the points here. Refusal tests
 * check the returned error and, in most cases, that no file was left behind.
 */
#include "editor/editor.h"
#include "editor/editor_platform.h"
#include "editor/painter.h"
#include "editor/snapshot_interface.h"
#include "host/strings.h"
#include "params/param_specs.h"
#include "params/param_text.h"
#include "plugin/controller.h"
#include "plugin/editor_factory.h"
#include "support/child_process.h"
#include "support/fake_platform_ui.h"
#include "support/png_image.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace zorvane {
namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary folder. tmp must stay declared before dir, because members are
// initialised in declaration order and dir is a reference obtained from tmp.
class SnapshotFolder : public ::testing::Test {
protected:
    std::string file(const char* name) const { return (dir / name).string(); }
    test::TempDir tmp;
    const fs::path& dir = tmp.path();
};

// Returns the largest difference among red, green and blue, so one channel that is far off cannot
// be averaged away. For 0xff102030 and 0xff132031 the differences are 3, 0 and 1, giving 3. Alpha
// is ignored, so opacity needs its own check.
int colourDistance(Argb a, Argb b) {
    int d = 0;
    for (int shift : {16, 8, 0})
        d = std::max(d, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return d;
}

TEST_F(SnapshotFolder, WritesTheFrameAtTheRequestedScale) {
    struct Case {
        double scale;
        int width, height;
    };
    // The frame is 1040 x 780 at scale 1, so 1.25 gives 1300 x 975. All rounds write the same file
    // name, which means a snapshot must also replace an existing file.
    const Case cases[] = {{1.0, 1040, 780}, {1.25, 1300, 975}, {2.0, 2080, 1560}, {0.5, 520, 390}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        const std::string path = file("frame.png");
        PaintModel m = defaultPaintModel();
        m.currentPage = static_cast<std::int32_t>(EditorPage::GatorPage);
        // An empty string means success; otherwise the returned text is the error, which the
        // failed assertion then prints.
        ASSERT_EQ(writeSnapshotPng(&makeRasterFrame, m, path, c.scale), "");
        const test::PngImage png(path);
        ASSERT_TRUE(png.ok());
        EXPECT_EQ(png.width(), c.width);
        EXPECT_EQ(png.height(), c.height);
        // Takes layout coordinates and truncates to a pixel: x = 23.5 becomes 29 at scale 1.25 and
        // 11 at 0.5.
        const auto at = [&](double x, double y) {
            return png.pixel(static_cast<int>(x * c.scale), static_cast<int>(y * c.scale));
        };
        EXPECT_LE(colourDistance(at(5, 5), kColorBackground), 4);
        EXPECT_LE(colourDistance(at(23.5, 200), kColorGreen), 4);
        EXPECT_LE(colourDistance(at(23.5, 600), kColorOrange), 4); // GATOR panel stripe
        EXPECT_EQ(at(5, 5) >> 24, 0xffu);                          // opaque
    }
}

TEST_F(SnapshotFolder, RefusesBadScalesAndUnwritablePaths) {
    const PaintModel m = defaultPaintModel();
    // NaN needs its own case because every ordered comparison with it is false, so a test for too
    // small or too large alone would let it through.
    for (double scale :
         {0.0, -1.0, 0.2, 8.5, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        const std::string path = file("bad.png");
        EXPECT_NE(writeSnapshotPng(&makeRasterFrame, m, path, scale), "") << scale;
        EXPECT_FALSE(fs::exists(path)) << scale;
    }
    EXPECT_NE(writeSnapshotPng(&makeRasterFrame, m, file("missing-folder/frame.png"), 1.0), "");
    EXPECT_NE(writeSnapshotPng(&makeRasterFrame, m, "", 1.0), "");
}

// The private interface on the real view: what the render tool uses.
class ViewSnapshot : public SnapshotFolder {
protected:
    // A gtest constructor cannot use ASSERT, so a failed step leaves view or snapshot null and the
    // tests check the pointers before using them.
    ViewSnapshot() {
        controller = new Controller;
        controller->initialize(nullptr);
        view = createEditorView(controller);
        if (view) view->queryInterface(IZorvaneSnapshot::iid, reinterpret_cast<void**>(&snapshot));
    }
    // queryInterface added a reference of its own, so snapshot and view are released separately.
    // The controller goes last because the view was created on it.
    ~ViewSnapshot() override {
        if (snapshot) snapshot->release();
        if (view) view->release();
        controller->terminate();
        controller->release();
    }
    void set(ParamId id, double v) { controller->setParamNormalized(static_cast<Steinberg::Vst::ParamID>(id), v); }

    Controller* controller = nullptr;
    Steinberg::IPlugView* view = nullptr;
    IZorvaneSnapshot* snapshot = nullptr;
};

TEST_F(ViewSnapshot, PaintsTheControllersValuesOnTheChosenPage) {
    ASSERT_NE(view, nullptr);
    ASSERT_NE(snapshot, nullptr);
    set(ParamId::Cutoff, 1.0);
    set(ParamId::GatorPattern, 1.0 / 3); // OFFBEAT: box 1 dark, box 2 lit
    const std::string path = file("view.png");

    // The page is an argument of this call and does not switch the view: the later render with
    // page -1 still shows the spatializer.
    ASSERT_EQ(snapshot->renderPng(path.c_str(), static_cast<Steinberg::int32>(EditorPage::GatorPage), 1.0),
              Steinberg::kResultOk);
    const test::PngImage gator(path);
    ASSERT_TRUE(gator.ok());
    // y = 167 lies 4 above the knob's rim, at the top of the value arc, which is green there when
    // the arc runs to its maximum.
    EXPECT_LE(colourDistance(gator.pixel(416, 200 - 29 - 4), kColorGreen), 4); // Cutoff at its maximum
    EXPECT_LE(colourDistance(gator.pixel(55, 560), kColorWell), 4);
    EXPECT_LE(colourDistance(gator.pixel(108, 560), kColorOrange), 4);
    EXPECT_LE(colourDistance(gator.pixel(22 + 125 * 7 + 4, 419), kColorOrange), 4); // GATOR tab selected

    // Page -1 is the page the view shows: a fresh view opens on the spatializer.
    ASSERT_EQ(snapshot->renderPng(path.c_str(), -1, 2.0), Steinberg::kResultOk);
    const test::PngImage opening(path);
    ASSERT_TRUE(opening.ok());
    EXPECT_EQ(opening.width(), 2080);
    // At scale 2 both coordinates double, so the point in tab 4 is (1052, 838). The tab 7 point
    // must now show the unselected colour, proving that the selection is not left over from the
    // first render.
    EXPECT_LE(colourDistance(opening.pixel(2 * (22 + 125 * 4 + 4), 2 * 419), kColorGreen), 4);
    EXPECT_LE(colourDistance(opening.pixel(2 * (22 + 125 * 7 + 4), 2 * 419), kColorPanel), 4);
}

TEST_F(ViewSnapshot, RefusesBadArguments) {
    ASSERT_NE(snapshot, nullptr);
    const std::string path = file("bad.png");
    EXPECT_EQ(snapshot->renderPng(nullptr, 0, 1.0), Steinberg::kInvalidArgument);
    // Pages run from 0 to 7 and -1 means the current one, so 8 and -2 are the nearest values
    // outside on either side.
    EXPECT_EQ(snapshot->renderPng(path.c_str(), 8, 1.0), Steinberg::kInvalidArgument);
    EXPECT_EQ(snapshot->renderPng(path.c_str(), -2, 1.0), Steinberg::kInvalidArgument);
    EXPECT_EQ(snapshot->renderPng(path.c_str(), 0, 0.0), Steinberg::kInvalidArgument);
    EXPECT_FALSE(fs::exists(path));
    // Valid arguments with a path that cannot be written give kResultFalse, which lets a caller
    // tell a failed write from a wrong argument.
    EXPECT_EQ(snapshot->renderPng(file("no/such/folder.png").c_str(), 0, 1.0), Steinberg::kResultFalse);
}

// zorvane-render --snapshot, run as a user runs it: the editor of the bundle this
// build made, with the sound the options give, to a file whose name is not ASCII
// (UTF-8 on the command line, UTF-16 in Windows' file calls).
TEST_F(SnapshotFolder, TheRenderToolDrawsTheBundlesEditorWithTheChosenSound) {
    // A hex escape takes in every hex digit that follows it. The letter t and the space end the
    // escapes here; a letter from a to f in that place would become part of the byte.
    const fs::path target = dir / host::pathFromUtf8("Gator \xc3\xa9t\xc3\xa9 \xe2\x80\x93 1.png");
    const std::string path = host::utf8FromPath(target);
    // Parameter names and the cutoff text come from the same tables and formatter the plug-in
    // uses, so the arguments follow a renamed parameter. The pixel checks further down show that
    // both --set values hold alongside the preset.
    const std::vector<std::string> args{
        "--snapshot", path,
        "--page",     "7",
        "--scale",    "1.25",
        "--preset",   "3",
        "--set",      std::string(specOf(ParamId::GatorPattern).name) + "=OFFBEAT",
        "--set",      std::string(specOf(ParamId::Cutoff).name) + "=" + formatParamValue(ParamId::Cutoff, 1.0)};
    test::ChildProcess tool;
    std::string error;
    ASSERT_TRUE(tool.start(ZORVANE_RENDER_TOOL, args, error)) << error;
    std::string output;
    // Reads until the output ends before asking for the exit status, so the tool cannot stall on a
    // full pipe and its messages are at hand for the failure texts.
    for (char c; tool.readByte(c);)
        output.push_back(c);
    std::string how;
    tool.kill(how);
    // This wording means the tool ended by itself with success, and was not stopped by the kill
    // call.
    EXPECT_EQ(how, "exited with status 0") << output;
    EXPECT_NE(output.find("(1300 x 975)"), std::string::npos) << output;
    // The frame went to that name through its temporary file, which is gone.
    std::vector<fs::path> written;
    for (const auto& entry : fs::directory_iterator(dir))
        written.push_back(entry.path());
    EXPECT_EQ(written, std::vector<fs::path>{target});

    const test::PngImage png(path);
    ASSERT_TRUE(png.ok());
    // The size is asserted before any pixel is read, since the points below are computed for a
    // 1300 x 975 picture.
    ASSERT_EQ(png.width(), 1300);
    ASSERT_EQ(png.height(), 975);
    const auto at = [&](double x, double y) {
        return png.pixel(static_cast<int>(x * 1.25), static_cast<int>(y * 1.25));
    };
    EXPECT_LE(colourDistance(at(22 + 125 * 7 + 4, 419.5), kColorOrange), 4); // GATOR tab selected
    EXPECT_LE(colourDistance(at(53 + 10, 570), kColorWell), 4);              // OFFBEAT: box 1 dark
    EXPECT_LE(colourDistance(at(106 + 10, 570), kColorOrange), 4);           // ... box 2 lit
    // Cutoff at its maximum: the value arc's top (a stroke: the nearest pixel around).
    int best = 255;
    // The arc's top falls at y = 167 * 1.25 = 208.75, between pixel rows, so rows 207 to 209 are
    // tried at x = 520 and the closest colour counts.
    for (int dy = -1; dy <= 1; ++dy)
        best = std::min(
            best, colourDistance(png.pixel(static_cast<int>(416 * 1.25), static_cast<int>((200 - 29 - 4) * 1.25) + dy),
                                 kColorGreen));
    EXPECT_LE(best, 6);
}

// Page and scale are valid here, so the refusal comes from the platform object, which offers no
// raster frame. The editor is built directly to put the fake in place, and is released before its
// controller.
TEST_F(SnapshotFolder, AViewWithoutRasterFramesRefusesSnapshots) {
    auto* controller = new Controller;
    controller->initialize(nullptr);
    auto* editor = new Editor(controller, std::make_unique<test::FakePlatformUi>());
    const std::string path = file("none.png");
    EXPECT_EQ(editor->renderPng(path.c_str(), 0, 1.0), Steinberg::kResultFalse);
    EXPECT_FALSE(fs::exists(path));
    editor->release();
    controller->terminate();
    controller->release();
}

} // namespace
} // namespace zorvane
