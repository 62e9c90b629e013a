// Needs the X11 shell and an X server of its own (Xvfb).

#include "editor/editor_platform.h"
#include "editor/control_specs.h"
#include "editor/editor.h"
#include "plugin/editor_factory.h"
#include "editor/painter.h"
#include "editor/x11/x11_popup_menu.h"
#include "host/plug_frame.h"
#include "host/run_loop.h"
#include "params/param_specs.h"
#include "plugin/controller.h"
#include "support/edit_log.h"
#include "support/fake_tools.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include <gtest/gtest.h>

// Last: Xlib defines macros that clash with the names above.
#include "support/x11_fixture.h"

#include <X11/keysym.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zorvane {
namespace {

using namespace Steinberg;
using test::EditEvent;
using test::XClient;

constexpr std::uint32_t rgb(Argb c) { return c & 0xffffffu; }

// Should a menu or message of ours ever hold the test's thread (as a modal one
// would), a second user presses Escape after a while, so that the test fails
// instead of waiting for ever.
class EscapeGuard {
public:
    EscapeGuard() = default;
    ~EscapeGuard() {
        over_ = true;
        user_.join();
    }
    EscapeGuard(const EscapeGuard&) = delete;
    EscapeGuard& operator=(const EscapeGuard&) = delete;

private:
    std::atomic<bool> over_{false};
    // Opened and closed on the test's thread: Xlib's extension bookkeeping is not
    // safe against two threads closing displays.
    XClient hand_;
    std::thread user_{[this] {
        if (XClient::waitUntil([this] { return over_.load(); }, std::chrono::seconds(10))) return;
        for (int i = 0; i < 3; ++i)
            hand_.tap(XK_Escape);
    }};
};

// A host window with our editor attached to it through the real factory, a
// recording component handler and a run loop the test drives by hand.
class X11WindowTest : public test::X11ServerTest {
protected:
    void SetUp() override {
        X11ServerTest::SetUp();
        if (HasFatalFailure()) return;
        parent = client->createTopLevel(1100, 820);
        controller = new Controller;
        controller->initialize(nullptr);
        controller->setComponentHandler(&handler);
        view = createEditorView(controller);
        ASSERT_NE(view, nullptr);
        editor = static_cast<Editor*>(view);
        editor->setFrame(&frame);
    }
    void TearDown() override {
        if (editor != nullptr) {
            if (attachedOk) editor->removed();
            editor->setFrame(nullptr);
            editor->release();
        }
        if (controller != nullptr) {
            controller->setComponentHandler(nullptr);
            controller->terminate();
            controller->release();
        }
        Editor::setWindowFactory(nullptr);
    }

    void* parentHandle() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent)); }

    // Attaches and waits for the first complete frame.
    void attach() {
        ASSERT_EQ(editor->attached(parentHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);
        attachedOk = true;
        const auto children = client->childrenOf(parent);
        ASSERT_EQ(children.size(), 1u);
        child = children[0];
        ASSERT_TRUE(pumpUntil([&] { return client->pixel(child, 5, 775) == rgb(kColorBackground); }))
            << "the editor never painted: " << std::hex << client->pixel(child, 5, 775) << " expected "
            << expectedFrame(1040, 780)[775 * 1040 + 5];
    }

    // Runs the host's side of the event loop until `done` or the time is up: the
    // handlers of readable descriptors, and the timers as the clock goes by.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
        const auto start = std::chrono::steady_clock::now();
        const auto deadline = start + timeout;
        std::uint64_t elapsedMs = 0;
        while (true) {
            runLoop.dispatchEvents();
            const auto now = std::chrono::steady_clock::now();
            const auto ms =
                static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
            runLoop.tick(ms - elapsedMs);
            elapsedMs = ms;
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void pumpFor(std::chrono::milliseconds time) {
        pumpUntil([] { return false; }, time);
    }

    // What the editor draws now, rendered off screen at the window's size.
    std::vector<std::uint32_t> expectedFrame(int width, int height) const {
        std::vector<std::uint32_t> out;
        const std::unique_ptr<RasterFrame> frame = makeRasterFrame(width, height);
        if (!frame || !frame->draw([this](Canvas& canvas) { editor->paintFrame(canvas); })) return out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.push_back(frame->pixel(x, y) & 0xffffffu);
        return out;
    }
    bool showsCurrentFrame() { return client->pixels(child, 1040, 780) == expectedFrame(1040, 780); }
    // The same for the square of `half` pixels around a control only (a menu or
    // message window may cover other parts of the window).
    bool showsCurrentControl(ParamId id, int half = 45) {
        const auto shown = client->pixels(child, 1040, 780);
        const auto expected = expectedFrame(1040, 780);
        const ControlSpec& c = row(id);
        for (int y = static_cast<int>(c.y) - half; y < static_cast<int>(c.y) + half; ++y)
            for (int x = static_cast<int>(c.x) - half; x < static_cast<int>(c.x) + half; ++x)
                if (shown[static_cast<std::size_t>(y * 1040 + x)] != expected[static_cast<std::size_t>(y * 1040 + x)])
                    return false;
        return true;
    }

    static const ControlSpec& row(ParamId id) { return kControlSpecs[static_cast<std::size_t>(controlIndexOf(id))]; }
    double value(ParamId id) const { return controller->getParamNormalized(static_cast<Vst::ParamID>(id)); }
    void setValue(ParamId id, double v) { controller->setParamNormalized(static_cast<Vst::ParamID>(id), v); }
    bool logEndsWith(const EditEvent& e) const { return !log.empty() && log.back() == e; }

    Window parent = 0;
    Window child = 0;
    test::EditLog log;
    test::RecordingHandler handler{log};
    host::ManualRunLoop runLoop;
    host::RecordingPlugFrame frame{&runLoop};
    Controller* controller = nullptr;
    IPlugView* view = nullptr;
    Editor* editor = nullptr;
    bool attachedOk = false;
};

TEST_F(X11WindowTest, AttachCreatesAChildOfTheHostWindowAtTheViewSizeAndRemoveDestroysIt) {
    attach();
    const XClient::Geometry g = client->geometryOf(child);
    EXPECT_EQ(g.parent, parent);
    EXPECT_EQ(g.width, 1040);
    EXPECT_EQ(g.height, 780);
    EXPECT_TRUE(client->viewable(child));

    ASSERT_EQ(runLoop.timers().size(), 1u);
    EXPECT_EQ(runLoop.timers()[0].intervalMs, 50u);
    ASSERT_EQ(runLoop.eventHandlers().size(), 1u);
    EXPECT_GE(runLoop.eventHandlers()[0].fd, 0);

    EXPECT_EQ(editor->removed(), kResultOk);
    attachedOk = false;
    EXPECT_TRUE(runLoop.timers().empty());
    EXPECT_TRUE(runLoop.eventHandlers().empty());
    EXPECT_TRUE(client->childrenOf(parent).empty());

    // The same view attaches again with a new window.
    attach();
    EXPECT_EQ(client->childrenOf(parent).size(), 1u);
}

TEST_F(X11WindowTest, AttachFailsCleanlyWithoutFrameRunLoopDisplayOrParent) {
    host::RecordingPlugFrame frameWithoutRunLoop;
    struct Case {
        const char* what;
        IPlugFrame* frame;
        const char* display;   // nullptr: the test server
        std::uintptr_t parent; // 0: the test's host window
    };
    const Case cases[] = {
        {"no frame", nullptr, nullptr, 0},
        {"frame without run loop", &frameWithoutRunLoop, nullptr, 0},
        {"no X server", &frame, test::kUnreachableDisplay, 0},
        {"parent is not a window", &frame, nullptr, 0x7ffffff0u},
    };
    const auto runLoopReferences = runLoop.referenceCount();
    for (const Case& c : cases) {
        test::ScopedEnv env;
        if (c.display != nullptr) env.set("DISPLAY", c.display);
        editor->setFrame(c.frame);
        void* p = c.parent != 0 ? reinterpret_cast<void*>(c.parent) : parentHandle();
        EXPECT_EQ(editor->attached(p, kPlatformTypeX11EmbedWindowID), kResultFalse) << c.what;
        EXPECT_FALSE(editor->hasWindow()) << c.what;
        EXPECT_TRUE(runLoop.timers().empty()) << c.what;
        EXPECT_TRUE(runLoop.eventHandlers().empty()) << c.what;
        EXPECT_EQ(runLoop.referenceCount(), runLoopReferences) << c.what;
    }
    EXPECT_TRUE(client->childrenOf(parent).empty());
    // And a good attach still works afterwards.
    editor->setFrame(&frame);
    attach();
}

TEST_F(X11WindowTest, PaintsTheEditorsFrameAndRepaintsAfterChanges) {
    attach();
    EXPECT_EQ(client->pixel(child, 5, 775), rgb(kColorBackground));
    // The selected tab (SPATIALIZER) carries its accent under the caption.
    const Rect spatial = tabRect(static_cast<std::int32_t>(EditorPage::SpatializerPage));
    EXPECT_EQ(client->pixel(child, static_cast<int>(spatial.x + 10), 419), rgb(kColorGreen));
    EXPECT_TRUE(pumpUntil([&] { return showsCurrentFrame(); }));

    // A change made by the host shows up after the next poll.
    const auto before = client->pixels(child, 1040, 780);
    setValue(ParamId::Cutoff, 0.95);
    runLoop.tick(50);
    EXPECT_TRUE(pumpUntil([&] { return showsCurrentFrame(); }));
    EXPECT_NE(client->pixels(child, 1040, 780), before);

    // A click on another tab moves the accent there.
    const Rect crush = tabRect(static_cast<std::int32_t>(EditorPage::CrushDistPage));
    client->pointerTo(child, static_cast<int>(crush.x + crush.width / 2), static_cast<int>(crush.y + 10));
    client->click();
    EXPECT_TRUE(
        pumpUntil([&] { return client->pixel(child, static_cast<int>(crush.x + 10), 419) == rgb(kColorOrange); }));
    EXPECT_EQ(client->pixel(child, static_cast<int>(spatial.x + 10), 419), rgb(kColorPanel));
}

TEST_F(X11WindowTest, DraggingAKnobSendsOneCompleteEditAndShiftMakesItFine) {
    attach();
    struct Case {
        bool shift;
        double expected; // from 0.2, 125 pixels up
    };
    for (const Case c : {Case{false, 0.7}, Case{true, 0.2625}}) {
        setValue(ParamId::Cutoff, 0.2);
        log.clear();
        const ControlSpec& knob = row(ParamId::Cutoff);
        const int x = static_cast<int>(knob.x);
        const int y = static_cast<int>(knob.y);
        client->pointerTo(child, x, y);
        if (c.shift) client->key(XK_Shift_L, true);
        client->button(Button1, true);
        client->pointerTo(child, x, y - 125);
        ASSERT_TRUE(pumpUntil([&] { return log.size() >= 2; })) << "shift " << c.shift;
        client->button(Button1, false);
        if (c.shift) client->key(XK_Shift_L, false);
        ASSERT_TRUE(pumpUntil([&] { return logEndsWith(test::end(ParamId::Cutoff)); })) << "shift " << c.shift;
        EXPECT_EQ(log, (test::EditLog{test::begin(ParamId::Cutoff), test::perform(ParamId::Cutoff, c.expected),
                                      test::end(ParamId::Cutoff)}))
            << "shift " << c.shift;
        // A click on empty space, so that the next press is no double-click.
        client->pointerTo(child, 5, 775);
        client->click();
    }
}

TEST_F(X11WindowTest, ADragWhoseEventsAllArriveBeforeTheEditorReadsIsOneEditAndLeavesNoGrab) {
    // A host busy elsewhere, or input played in at once: the button is already up
    // when the press is read and the pointer grabbed.
    attach();
    setValue(ParamId::Cutoff, 0.2);
    log.clear();
    const ControlSpec& knob = row(ParamId::Cutoff);
    const int x = static_cast<int>(knob.x);
    const int y = static_cast<int>(knob.y);
    client->pointerTo(child, x, y);
    client->button(Button1, true);
    client->pointerTo(child, x, y - 60);
    client->pointerTo(child, x, y - 125);
    client->button(Button1, false);
    ASSERT_TRUE(pumpUntil([&] { return logEndsWith(test::end(ParamId::Cutoff)); }));
    EXPECT_EQ(log, (test::EditLog{test::begin(ParamId::Cutoff), test::perform(ParamId::Cutoff, 0.7),
                                  test::end(ParamId::Cutoff)}));
    EXPECT_FALSE(client->pointerGrabbedElsewhere());
    // Later input reaches the window as before.
    client->pointerTo(child, static_cast<int>(knob.x), static_cast<int>(knob.y));
    client->click(Button5);
    EXPECT_TRUE(pumpUntil([&] { return std::abs(value(ParamId::Cutoff) - (0.7 - 0.015)) < 1e-9; }));
}

TEST_F(X11WindowTest, TheDragFollowsThePointerOutsideTheWindowAndEndsWhenTheWindowGoes) {
    attach();
    setValue(ParamId::Resonance, 0.5);
    const ControlSpec& knob = row(ParamId::Resonance);
    client->pointerTo(child, static_cast<int>(knob.x), static_cast<int>(knob.y));
    client->button(Button1, true);
    ASSERT_TRUE(pumpUntil([&] { return !log.empty(); }));
    // Above the window: the grab keeps the moves coming (clamped at the top).
    client->pointerTo(child, static_cast<int>(knob.x), -20);
    ASSERT_TRUE(pumpUntil([&] { return value(ParamId::Resonance) == 1.0; }));
    // The host hides its window mid-drag: the grab is gone, so is the edit.
    XUnmapWindow(client->display(), parent);
    XSync(client->display(), False);
    EXPECT_TRUE(pumpUntil([&] { return logEndsWith(test::end(ParamId::Resonance)); }));
    client->button(Button1, false);
    pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(std::count(log.begin(), log.end(), test::end(ParamId::Resonance)), 1);
}

TEST_F(X11WindowTest, WheelStepsTheKnobUnderThePointerWithShiftForFineSteps) {
    attach();
    struct Case {
        unsigned button;
        bool shift;
        double step;
    };
    const Case cases[] = {{Button4, false, 0.015}, {Button5, false, -0.015}, {Button4, true, 0.001}};
    const ControlSpec& knob = row(ParamId::Envelope);
    for (const Case& c : cases) {
        setValue(ParamId::Envelope, 0.5);
        log.clear();
        client->pointerTo(child, static_cast<int>(knob.x), static_cast<int>(knob.y));
        if (c.shift) client->key(XK_Shift_L, true);
        client->click(c.button);
        if (c.shift) client->key(XK_Shift_L, false);
        ASSERT_TRUE(pumpUntil([&] { return logEndsWith(test::end(ParamId::Envelope)); })) << c.button;
        EXPECT_EQ(log, (test::EditLog{test::begin(ParamId::Envelope), test::perform(ParamId::Envelope, 0.5 + c.step),
                                      test::end(ParamId::Envelope)}))
            << "button " << c.button << " shift " << c.shift;
    }
}

TEST_F(X11WindowTest, ADoubleClickResetsOnlyWhenQuickAndClose) {
    attach();
    const double defaultValue = normalizedDefaults()[ParamId::Accent];
    ASSERT_NE(defaultValue, 0.9);
    struct Case {
        const char* what;
        unsigned long secondPressDelayMs;
        int secondPressOffset;
        bool resets;
    };
    const Case cases[] = {
        {"quick and in place", 0, 0, true},
        {"within 4 pixels", 0, 4, true},
        {"too far apart", 0, 9, false},
        {"too slow", 650, 0, false},
    };
    const ControlSpec& knob = row(ParamId::Accent);
    const int x = static_cast<int>(knob.x);
    const int y = static_cast<int>(knob.y);
    for (const Case& c : cases) {
        setValue(ParamId::Accent, 0.9);
        client->pointerTo(child, x, y);
        client->click();
        client->pointerTo(child, x + c.secondPressOffset, y);
        client->button(Button1, true, c.secondPressDelayMs);
        client->button(Button1, false);
        // Both clicks handled: a drag and a reset, or two drags.
        ASSERT_TRUE(pumpUntil([&] { return std::count(log.begin(), log.end(), test::end(ParamId::Accent)) == 2; }))
            << c.what;
        log.clear();
        if (c.resets)
            EXPECT_DOUBLE_EQ(value(ParamId::Accent), defaultValue) << c.what;
        else
            EXPECT_DOUBLE_EQ(value(ParamId::Accent), 0.9) << c.what;
    }
}

TEST_F(X11WindowTest, AListButtonOpensAPopupMenuAndTheChosenItemIsEdited) {
    attach();
    setValue(ParamId::Waveform, 0.0);
    log.clear();
    const ControlSpec& button = row(ParamId::Waveform);
    std::atomic<bool> scriptDone{false};
    std::string scriptError;
    // A second user clicks from another connection while this thread runs the
    // host's loop.
    // Opened and closed on this thread: Xlib's extension bookkeeping is not safe
    // against two threads closing displays.
    XClient hand;
    std::thread user([&] {
        hand.pointerTo(child, static_cast<int>(button.x + 20), static_cast<int>(button.y + 10));
        hand.click();
        if (!XClient::waitUntil([&] { return hand.popups().size() == 1 && hand.keyboardGrabbedElsewhere(); })) {
            scriptError = "no menu appeared";
        } else {
            const Window menu = hand.popups()[0];
            const XClient::Geometry g = hand.geometryOf(menu);
            const XClient::Geometry owner = hand.geometryOf(child);
            if (g.x != owner.x + static_cast<int>(button.x) ||
                g.y != owner.y + static_cast<int>(button.y + button.height))
                scriptError = "menu not at the button's lower left corner";
            // Four waveforms; the third row is "SINE".
            const auto rows = x11::menuGeometry(std::vector<MenuItem>(4, MenuItem::command(1, "x"))).rows;
            hand.pointerTo(menu, 30, static_cast<int>(rows[2].top + rows[2].height / 2));
            hand.click();
        }
        scriptDone = true;
    });
    const bool edited = pumpUntil([&] { return scriptDone && logEndsWith(test::end(ParamId::Waveform)); });
    user.join();
    EXPECT_EQ(scriptError, "");
    ASSERT_TRUE(edited);
    EXPECT_EQ(log, (test::EditLog{test::begin(ParamId::Waveform), test::perform(ParamId::Waveform, 2.0 / 3.0),
                                  test::end(ParamId::Waveform)}));
    EXPECT_TRUE(pumpUntil([&] { return showsCurrentFrame(); }));
}

TEST_F(X11WindowTest, SurvivesTheHostDestroyingItsWindowFirst) {
    attach();
    XDestroyWindow(client->display(), parent);
    XSync(client->display(), False);
    pumpFor(std::chrono::milliseconds(30));
    runLoop.tick(100);
    EXPECT_EQ(editor->removed(), kResultOk);
    attachedOk = false;
    EXPECT_TRUE(runLoop.timers().empty());
    EXPECT_TRUE(runLoop.eventHandlers().empty());
}

// Our menus and messages are served by the host's run loop like the editor window:
// while one is open the host's timers keep coming, the editor keeps polling and
// painting what the host changes, and the flow finishes once it closes.
TEST_F(X11WindowTest, WhileAMenuOrAMessageIsOpenTheHostKeepsRunning) {
    test::TempDir dataHome;
    test::TempDir emptyPath;
    test::ScopedEnv env;
    env.set("XDG_DATA_HOME", dataHome.path().string());
    env.set("PATH", emptyPath.path().string()); // no dialog tool: LOAD... ends in a message
    attach();
    const ControlSpec& waveform = row(ParamId::Waveform);
    const Rect load = kTopButtons[1].box;
    struct Case {
        const char* what;
        int x, y; // where the click opens it
        std::function<std::optional<Window>()> find;
        std::function<void(Window)> close;
        std::function<bool()> finished;
    };
    const Case cases[] = {
        {"list menu", static_cast<int>(waveform.x + 20), static_cast<int>(waveform.y + 10),
         [&]() -> std::optional<Window> {
             const auto menus = client->popups();
             if (menus.size() == 1 && client->keyboardGrabbedElsewhere()) return menus[0];
             return std::nullopt;
         },
         [&](Window menu) {
             const auto rows = x11::menuGeometry(std::vector<MenuItem>(4, MenuItem::command(1, "x"))).rows;
             client->pointerTo(menu, 30, static_cast<int>(rows[1].top + rows[1].height / 2));
             client->click();
         },
         [&] { return logEndsWith(test::end(ParamId::Waveform)) && value(ParamId::Waveform) == 1.0 / 3.0; }},
        {"message box", static_cast<int>(load.x + 10), static_cast<int>(load.y + 10),
         [&] { return client->windowTitled("Zorvane - Presets"); },
         [&](Window box) {
             client->pointerTo(box, 10, 10);
             client->tap(XK_Return);
         },
         [&] { return !client->windowTitled("Zorvane - Presets"); }},
    };
    const EscapeGuard guard;
    for (const Case& c : cases) {
        setValue(ParamId::Waveform, 0.0);
        setValue(ParamId::Cutoff, 0.2);
        // The poll must have seen 0.2 (a repaint for another reason shows it too,
        // but leaves the poll's memory at the old value), or 0.9 below is no change.
        runLoop.tick(Editor::kPollIntervalMs);
        ASSERT_TRUE(pumpUntil([&] { return showsCurrentFrame(); })) << c.what;
        log.clear();
        client->pointerTo(child, c.x, c.y);
        client->click();
        std::optional<Window> open;
        ASSERT_TRUE(pumpUntil([&] { return (open = c.find()).has_value(); })) << c.what << " did not open";

        // The host changes a value: the editor's poll sees it and paints it.
        const auto knobBefore = client->pixels(child, 1040, 780);
        setValue(ParamId::Cutoff, 0.9);
        const std::uint64_t startMs = runLoop.nowMs();
        EXPECT_TRUE(pumpUntil([&] {
            return runLoop.nowMs() - startMs >= 300 && showsCurrentControl(ParamId::Cutoff) &&
                   client->pixels(child, 1040, 780) != knobBefore;
        })) << c.what;
        EXPECT_TRUE(c.find().has_value()) << c.what << " closed by itself";

        c.close(*open);
        EXPECT_TRUE(pumpUntil(c.finished)) << c.what << " did not finish";
        // Only the editor's own timer and connection are left in the host's loop.
        EXPECT_EQ(runLoop.timers().size(), 1u) << c.what;
        EXPECT_EQ(runLoop.eventHandlers().size(), 1u) << c.what;
    }
}

// Our dialogs stay with the host's window: the message window is transient for the
// host's top-level window and the dialog tool is attached to it. A click in the
// editor while one is open (behind the host's window, say, after the user clicked
// there) brings it to the front with the focus, and does nothing in the editor.
TEST_F(X11WindowTest, DialogsStayWithTheHostWindowAndAClickInTheEditorBringsThemForward) {
    test::TempDir dataHome;
    test::TempDir tools;
    test::ScopedEnv env;
    env.set("XDG_DATA_HOME", dataHome.path().string());
    env.set("PATH", tools.path().string());
    const XClient::FramedHost host = client->createFramedHost(1100, 840);
    parent = host.viewParent;
    attach();
    const EscapeGuard guard;
    const Rect tab = tabRect(0);
    const auto clickAt = [&](const Rect& r) {
        client->pointerTo(child, static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2));
        client->click();
    };
    // The host's window comes over `dialog` and takes the focus; then the user
    // clicks a tab of the editor.
    const auto coverThenClickTheEditor = [&](Window dialog) {
        XRaiseWindow(client->display(), host.frame);
        client->giveFocusTo(host.topLevel);
        ASSERT_FALSE(client->above(dialog, host.frame));
        log.clear();
        clickAt(tab);
        EXPECT_TRUE(pumpUntil([&] { return client->above(dialog, host.frame) && client->focus() == dialog; }));
        EXPECT_EQ(editor->mouse().currentPage(), kOpeningPage) << "the click reached the editor";
        EXPECT_TRUE(log.empty());
    };

    {
        SCOPED_TRACE("dialog tool");
        test::FakeTool zenity(tools.path(), "zenity", "", 1, /*held=*/true);
        clickAt(kTopButtons[0].box); // SAVE AS...
        ASSERT_TRUE(pumpUntil([&] { return zenity.wasRun() && zenity.pid().has_value(); }));
        const auto args = zenity.arguments();
        ASSERT_FALSE(args.empty());
        EXPECT_EQ(args[0], "--attach=" + std::to_string(host.topLevel));
        // The window the tool would open, known by its process.
        const Window dialog = client->createWindowOfProcess(*zenity.pid(), 400, 300, 300, 200);
        coverThenClickTheEditor(dialog);
        zenity.release();
        EXPECT_TRUE(pumpUntil([&] { return runLoop.timers().size() == 1; })) << "the flow did not end";
        XDestroyWindow(client->display(), dialog);
        std::filesystem::remove(tools.path() / "zenity");
    }
    {
        SCOPED_TRACE("message window");
        clickAt(kTopButtons[1].box); // LOAD...: no dialog tool, so a message of ours
        std::optional<Window> box;
        // Shown, and focused by itself.
        ASSERT_TRUE(pumpUntil(
            [&] { return (box = client->windowTitled("Zorvane - Presets")).has_value() && client->focus() == *box; }));
        EXPECT_EQ(client->transientFor(*box), std::optional<Window>(host.topLevel));
        coverThenClickTheEditor(*box);
        client->pointerTo(*box, 10, 10);
        client->tap(XK_Return);
        EXPECT_TRUE(pumpUntil([&] { return !client->windowTitled("Zorvane - Presets"); }));
        EXPECT_TRUE(pumpUntil([&] { return runLoop.timers().size() == 1; }));
    }
    // Nothing open: a tab switches (another one: a second press on the same spot
    // would make a double-click).
    clickAt(tabRect(1));
    EXPECT_TRUE(pumpUntil([&] { return editor->mouse().currentPage() == 1; }));
}

TEST_F(X11WindowTest, RemovingTheViewWhileAMenuIsOpenClosesItWithoutAnEdit) {
    attach();
    const EscapeGuard guard;
    const ControlSpec& button = row(ParamId::Waveform);
    client->pointerTo(child, static_cast<int>(button.x + 20), static_cast<int>(button.y + 10));
    client->click();
    ASSERT_TRUE(pumpUntil([&] { return client->popups().size() == 1; }));
    log.clear();
    EXPECT_EQ(editor->removed(), kResultOk);
    attachedOk = false;
    EXPECT_TRUE(client->popups().empty());
    EXPECT_FALSE(client->keyboardGrabbedElsewhere());
    EXPECT_TRUE(runLoop.timers().empty());
    EXPECT_TRUE(runLoop.eventHandlers().empty());
    runLoop.tick(200);
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace zorvane
