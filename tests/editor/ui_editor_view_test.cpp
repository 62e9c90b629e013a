/*
 * Drives the editor view through the calls a plug-in host makes: sizing, scaling, attaching, timer
 * ticks, interface queries and snapshots. The fixture supplies the editor, its controller, a fake
 * window that counts what is done to it, and a log of events; the tests compare those records with
 * the view's own answers. RecordingFrame plays the host's side of a resize, in which the view asks
 * the frame and the frame calls back into onSize. Tests that look at the window must call attach()
 * first, while size and scale also work without one.
 */
#include "editor/editor.h"
#include "plugin/editor_factory.h"
#include "presets/factory_bank.h"
#include "support/editor_fixture.h"

#include "pluginterfaces/base/smartpointer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

namespace zorvane {
namespace {

using namespace Steinberg;
using namespace test;

// The host's frame: remembers what was asked and, like a host, answers with onSize.
class RecordingFrame : public IPlugFrame {
public:
    // Copies of the rectangles, so they stay valid after the view's own argument is gone.
    std::vector<ViewRect> requests;
    // Set to false to play a host that accepts the request but does not resize the view.
    bool answerWithOnSize = true;

    // onSize runs inside this call, so the view already holds the new rectangle when its resize
    // request returns.
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override {
        requests.push_back(*newSize);
        if (answerWithOnSize) view->onSize(newSize);
        return kResultOk;
    }
    // Hands out the pointer without counting a reference, which fits the constant addRef and
    // release below.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The count is constant because the frame lives on a test's stack: no release may ever delete
    // it.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// This platform's view type, and the other platform's (refused here).
constexpr const char* kOwnType = Editor::kPlatformType;
#if defined(_WIN32)
constexpr const char* kForeignType = "X11EmbedWindowID";
#else
constexpr const char* kForeignType = "HWND";
#endif

// The UTF-8 text of a path, as the snapshot interface takes it.
std::string utf8(const std::filesystem::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

// Uses EXPECT because ASSERT returns without a value and so does not compile in a function that
// returns one. If getSize fails, the caller goes on with whatever the rectangle holds.
ViewRect sizeOf(IPlugView& view) {
    ViewRect r;
    EXPECT_EQ(view.getSize(&r), kResultOk);
    return r;
}

using ViewTest = EditorFixture;

// Besides the fixed size, this pins that wheel, key and focus events are reported as not handled,
// which lets the host use them itself.
TEST_F(ViewTest, StartsAtTheDesignSizeAndCannotBeResizedByTheUser) {
    const ViewRect r = sizeOf(*editor);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1040);
    EXPECT_EQ(r.bottom, 780);
    EXPECT_EQ(editor->canResize(), kResultFalse);
    ViewRect wanted(0, 0, 500, 500);
    EXPECT_EQ(editor->checkSizeConstraint(&wanted), kResultFalse);
    EXPECT_EQ(editor->onWheel(1.0f), kResultFalse);
    EXPECT_EQ(editor->onKeyDown(u'a', 0, 0), kResultFalse);
    EXPECT_EQ(editor->onKeyUp(u'a', 0, 0), kResultFalse);
    EXPECT_EQ(editor->onFocus(true), kResultFalse);
    EXPECT_EQ(editor->getSize(nullptr), kInvalidArgument);
}

TEST_F(ViewTest, ScaleFactorAsksTheFrameForTheScaledDesign) {
    RecordingFrame frame;
    editor->setFrame(&frame);
    // Sizes are the 1040 by 780 design times the scale after limiting it to 0.5 through 3: a
    // factor of 0.25 becomes 0.5 and gives 520 by 390, and 4 becomes 3 and gives 3120 by 2340.
    const struct {
        float factor;
        double scale;
        int width;
        int height;
    } cases[] = {
        {1.25f, 1.25, 1300, 975},
        {0.25f, 0.5, 520, 390},
        {4.0f, 3.0, 3120, 2340},
        {1.0f, 1.0, 1040, 780},
        {1.5f, 1.5, 1560, 1170},
        // Truncated toward zero: 1.1f is slightly above 1.1.
        {1.1f, static_cast<double>(1.1f), 1144, 858},
    };
    // The requests are cleared for each case, so a count of one means one resize request per scale
    // change.
    for (const auto& c : cases) {
        frame.requests.clear();
        ASSERT_EQ(editor->setContentScaleFactor(c.factor), kResultOk) << c.factor;
        EXPECT_DOUBLE_EQ(editor->scaleFactor(), c.scale);
        ASSERT_EQ(frame.requests.size(), 1u);
        EXPECT_EQ(frame.requests[0].getWidth(), c.width) << c.factor;
        EXPECT_EQ(frame.requests[0].getHeight(), c.height) << c.factor;
        const ViewRect r = sizeOf(*editor);
        EXPECT_EQ(r.getWidth(), c.width);
        EXPECT_EQ(r.getHeight(), c.height);
    }

    // A host that does not answer leaves the rectangle to its next onSize.
    frame.answerWithOnSize = false;
    // The scale is 2.0 at once, but the width is still 1144 from the last case above, not 2080,
    // because no onSize came.
    ASSERT_EQ(editor->setContentScaleFactor(2.0f), kResultOk);
    EXPECT_EQ(sizeOf(*editor).getWidth(), 1144);
    EXPECT_DOUBLE_EQ(editor->scaleFactor(), 2.0);
}

TEST_F(ViewTest, BadScaleFactorsAreRefusedAndChangeNothing) {
    RecordingFrame frame;
    editor->setFrame(&frame);
    // Starts from 1.5 rather than the initial 1.0, so that a refused factor which fell back to the
    // default would show too.
    ASSERT_EQ(editor->setContentScaleFactor(1.5f), kResultOk);
    frame.requests.clear();
    // NaN makes every ordered comparison false, so a bare "factor <= 0" check would let it
    // through; the infinities would pass a check for NaN alone.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity(), 0.0f, -0.0f, -1.0f}) {
        EXPECT_EQ(editor->setContentScaleFactor(bad), kInvalidArgument) << bad;
        EXPECT_DOUBLE_EQ(editor->scaleFactor(), 1.5);
    }
    EXPECT_TRUE(frame.requests.empty());
    EXPECT_EQ(sizeOf(*editor).getWidth(), 1560);
}

// No setFrame here: with nobody to ask, the view must set its rectangle itself, 1040 by 780 times
// 2.
TEST_F(ViewTest, WithoutAFrameTheScaledSizeIsTakenDirectly) {
    ASSERT_EQ(editor->setContentScaleFactor(2.0f), kResultOk);
    const ViewRect r = sizeOf(*editor);
    EXPECT_EQ(r.getWidth(), 2080);
    EXPECT_EQ(r.getHeight(), 1560);
}

TEST_F(ViewTest, OnSizeStoresTheRectangleAndResizesTheWindow) {
    attach();
    EXPECT_EQ(editor->onSize(nullptr), kInvalidArgument);
    // Only the difference is compared, so repaints caused by attaching do not matter.
    const int before = window.invalidations;
    // Deliberately not the design's 4:3 shape, so a layout stretched to the window would put the
    // controls elsewhere.
    ViewRect r(0, 0, 700, 300);
    ASSERT_EQ(editor->onSize(&r), kResultOk);
    EXPECT_EQ(sizeOf(*editor).getWidth(), 700);
    EXPECT_EQ(sizeOf(*editor).getHeight(), 300);
    EXPECT_EQ(window.width, 700);
    EXPECT_EQ(window.height, 300);
    EXPECT_EQ(window.invalidations, before + 1);
    // A window sized otherwise is still hit-tested on the unstretched layout.
    EXPECT_EQ(editor->mouse().hitTestControl(416, 200), controlIndexOf(ParamId::Cutoff));
}

TEST_F(ViewTest, PlatformTypeMustMatchExactly) {
    std::string lowerCase = kOwnType;
    for (char& ch : lowerCase)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Kept in a named string because the table below holds bare pointers, which must stay valid
    // until the loop ends.
    const std::string trailingBlank = std::string(kOwnType) + " ";
    const struct {
        const char* type;
        tresult expected;
    } cases[] = {
        {kOwnType, kResultTrue},      {lowerCase.c_str(), kResultFalse}, {trailingBlank.c_str(), kResultFalse},
        {kForeignType, kResultFalse}, {"NSView", kResultFalse},          {"", kResultFalse},
        {nullptr, kResultFalse},
    };
    for (const auto& c : cases)
        EXPECT_EQ(editor->isPlatformTypeSupported(c.type), c.expected) << (c.type ? c.type : "(null)");
}

// A refusal must come before any window is made, hence the check of the creation count as well as
// the results.
TEST_F(ViewTest, AttachRefusesMissingParentOrForeignTypeAndCreatesNoWindow) {
    EXPECT_EQ(editor->attached(nullptr, kOwnType), kResultFalse);
    EXPECT_EQ(editor->attached(&parentWindow, nullptr), kResultFalse);
    EXPECT_EQ(editor->attached(&parentWindow, kForeignType), kResultFalse);
    EXPECT_EQ(window.created, 0);
    EXPECT_FALSE(editor->hasWindow());
}

TEST_F(ViewTest, AttachFailsWhenTheWindowCannotBeCreated) {
    // The factory is set on the class, not on an object, so it also applies to the editor the
    // fixture has already built.
    Editor::setWindowFactory(&ScopedFakeWindows::fail);
    EXPECT_EQ(editor->attached(&parentWindow, kOwnType), kResultFalse);
    EXPECT_FALSE(editor->hasWindow());
}

TEST_F(ViewTest, AttachRemoveAndAttachAgain) {
    attach();
    EXPECT_EQ(window.created, 1);
    EXPECT_EQ(window.parent, &parentWindow);
    EXPECT_TRUE(editor->hasWindow());
    ASSERT_EQ(editor->removed(), kResultOk);
    EXPECT_FALSE(editor->hasWindow());
    // The window's end is the last thing logged, so nothing else is recorded after it during
    // removal.
    EXPECT_EQ(log.back(), windowGone());
    attach();
    EXPECT_EQ(window.created, 2);
    // A second view of the same controller attaches beside it.
    IPtr<Editor> second = owned(new Editor(controller, std::make_unique<FakePlatformUi>()));
    // The first view is still attached at this point, so the count rises to three without any
    // removal in between.
    EXPECT_EQ(second->attached(&parentWindow, kOwnType), kResultOk);
    EXPECT_EQ(window.created, 3);
    second->removed();
}

TEST_F(ViewTest, HeadlessViewAttachesWithoutAWindowAndStillWorks) {
    // With no factory at all attaching succeeds, unlike a factory that fails, which makes it
    // return kResultFalse.
    Editor::setWindowFactory(nullptr);
    ASSERT_EQ(editor->attached(&parentWindow, kOwnType), kResultOk);
    EXPECT_FALSE(editor->hasWindow());
    EXPECT_TRUE(editor->onTimer());
    const auto c = editor->mouse().hitTestControl(416, 200);
    EXPECT_EQ(c, controlIndexOf(ParamId::Cutoff));
    log.clear();
    // The button is pressed and moved but not let go, so the edit of Cutoff is still open when the
    // view is removed. removed() has to end it, or the host would be left with an unfinished
    // gesture.
    editor->onLeftButtonDown(416, 200);
    editor->onMouseMove(416, 150, false);
    EXPECT_EQ(editor->removed(), kResultOk);
    EXPECT_EQ(log.back(), end(ParamId::Cutoff));
}

TEST_F(ViewTest, PollRepaintsOnlyWhenAValueOrThePresetNameChanged) {
    attach();
    // The first tick after attaching always repaints.
    EXPECT_TRUE(editor->onTimer());
    // One repaint in total, so attaching itself asked for none.
    EXPECT_EQ(window.invalidations, 1);
    EXPECT_FALSE(editor->onTimer());
    EXPECT_EQ(window.invalidations, 1);

    // onTimer's result tells whether that tick repainted; the second call shows that the change is
    // noticed only once.
    setValue(ParamId::PitchBend, 0.8); // changes no name, but a value
    EXPECT_TRUE(editor->onTimer());
    EXPECT_FALSE(editor->onTimer());

    // Only the name: the same values become a user preset's.
    PresetData saved;
    // The preset takes the current values as they are, so no value differs and only the name can
    // cause the repaint.
    saved.name = "Kept";
    saved.values = controller->captureCurrentValues();
    controller->rememberSavedPreset(saved);
    EXPECT_TRUE(editor->onTimer());
    EXPECT_FALSE(editor->onTimer());
    // One for the first tick, one for the pitch bend, one for the name; the idle ticks added
    // nothing.
    EXPECT_EQ(window.invalidations, 3);

    // After removing and attaching again, the first tick repaints again.
    editor->removed();
    attach();
    EXPECT_TRUE(editor->onTimer());
}

TEST_F(ViewTest, PaintModelReflectsControllerAndMouseState) {
    attach();
    PaintModel m = editor->paintModel();
    EXPECT_EQ(m.presetName, "01  Liquid Circuit");
    EXPECT_EQ(m.presetCaption, PresetCaption::Factory);
    EXPECT_EQ(m.currentPage, static_cast<std::int32_t>(EditorPage::SpatializerPage));

    // The change takes the values away from the factory preset, which is why the name below
    // becomes the custom one. 0.25 has an exact binary form, so the plain equality check holds.
    setValue(ParamId::Cutoff, 0.25);
    editor->onMouseMove(416, 200, false);
    // The model is a copy of the state at the time of the call and has to be fetched again after
    // each change.
    m = editor->paintModel();
    EXPECT_EQ(m.values[ParamId::Cutoff], 0.25);
    EXPECT_EQ(m.hoverIndex, controlIndexOf(ParamId::Cutoff));
    EXPECT_EQ(m.presetName, "CUSTOM / MODIFIED");

    PresetData saved;
    saved.name = "Mine";
    saved.values = controller->captureCurrentValues();
    controller->rememberSavedPreset(saved);
    EXPECT_EQ(editor->paintModel().presetCaption, PresetCaption::User);
    // Moving away from a saved user preset keeps its name and adds " *", whereas a changed factory
    // preset loses its name.
    setValue(ParamId::Cutoff, 0.3);
    m = editor->paintModel();
    EXPECT_EQ(m.presetCaption, PresetCaption::UserModified);
    EXPECT_EQ(m.presetName, "Mine *");
}

TEST_F(ViewTest, AnswersItsInterfaces) {
    // The interface ids are arrays, so the table refers to them instead of copying them.
    // IPlugFrame is the host's side of the contract and must be refused.
    const struct {
        const TUID& iid;
        bool expected;
    } cases[] = {
        {IPlugView::iid, true},        {IPlugViewContentScaleSupport::iid, true},
        {IZorvaneSnapshot::iid, true}, {FUnknown::iid, true},
        {IPlugFrame::iid, false},
    };
    for (const auto& c : cases) {
        void* obj = nullptr;
        const tresult r = editor->queryInterface(c.iid, &obj);
        EXPECT_EQ(r == kResultOk, c.expected);
        EXPECT_EQ(obj != nullptr, c.expected);
        // A successful query adds a reference, which must be given back or the view would outlive
        // the test.
        if (obj) static_cast<FUnknown*>(obj)->release();
    }
    // The scale interface reaches this very view.
    IPlugViewContentScaleSupport* scale = nullptr;
    ASSERT_EQ(editor->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scale)), kResultOk);
    // Called through the returned pointer and read back through the editor, so a wrong address
    // shows even when the result code is right.
    EXPECT_EQ(scale->setContentScaleFactor(2.0f), kResultOk);
    EXPECT_DOUBLE_EQ(editor->scaleFactor(), 2.0);
    scale->release();
}

TEST_F(ViewTest, SnapshotWritesAPngOfTheRequestedPageAndLeavesTheViewAlone) {
    IZorvaneSnapshot* snapshot = nullptr;
    ASSERT_EQ(editor->queryInterface(IZorvaneSnapshot::iid, reinterpret_cast<void**>(&snapshot)), kResultOk);
    const auto file = dataHome.path() / "view.png";
    // Page 2 at half scale; neither is what the view itself shows, so the check of the current
    // page below can notice a leak into it.
    ASSERT_EQ(snapshot->renderPng(utf8(file).c_str(), 2, 0.5), kResultOk);
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A PNG begins with 8 signature bytes, then the IHDR chunk's 4 length and 4 type bytes, so
    // width starts at 16 and height at 20. The height ends at byte 23, and this check keeps both
    // reads inside the vector.
    ASSERT_GT(bytes.size(), 24u);
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), bytes.begin()));
    // IHDR width and height, big-endian: 520 x 390.
    const auto be32 = [&](std::size_t at) {
        return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
    };
    EXPECT_EQ(be32(16), 520);
    EXPECT_EQ(be32(20), 390);
    EXPECT_EQ(editor->mouse().currentPage(), static_cast<std::int32_t>(EditorPage::SpatializerPage));

    // Null paths, pages 8 and -2, and a scale of 0.1 are invalid arguments. Page -1 itself is
    // accepted: with scale 1.0 it gets past the argument check and fails only because the target
    // directory does not exist, which gives kResultFalse instead.
    EXPECT_EQ(snapshot->renderPng(nullptr, 0, 1.0), kInvalidArgument);
    EXPECT_EQ(snapshot->renderPng(utf8(file).c_str(), 8, 1.0), kInvalidArgument);
    EXPECT_EQ(snapshot->renderPng(utf8(file).c_str(), -2, 1.0), kInvalidArgument);
    EXPECT_EQ(snapshot->renderPng(utf8(file).c_str(), -1, 0.1), kInvalidArgument);
    EXPECT_EQ(snapshot->renderPng(utf8(dataHome.path() / "missing" / "x.png").c_str(), -1, 1.0), kResultFalse);
    snapshot->release();
}

TEST_F(ViewTest, FactoryMakesAViewOnlyForAController) {
    EXPECT_EQ(createEditorView(nullptr), nullptr);
    // owned() takes over the reference that the factory returns without adding another, so the
    // view is released when the pointer goes out of scope.
    IPtr<IPlugView> view = owned(createEditorView(controller));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->isPlatformTypeSupported(kOwnType), kResultTrue);
    EXPECT_EQ(sizeOf(*view).getWidth(), 1040);
}

} // namespace
} // namespace zorvane
