// The editor's Win32 window, driven by window messages as a host's window system
// would drive it, under Wine's null display driver (see win32_test_windows.h).
#include "editor/control_specs.h"
#include "editor/editor.h"
#include "editor/editor_platform.h"
#include "editor/painter.h"
#include "host/module.h"
#include "host/plugin_instance.h"
#include "params/param_specs.h"
#include "plugin/controller.h"
#include "plugin/editor_factory.h"
#include "presets/preset_storage.h"
#include "support/edit_log.h"
#include "support/temp_dir.h"
#include "support/win32_test_windows.h"
#include "zorvane_bundle_path.h"

#include "pluginterfaces/gui/iplugview.h"

#include <gtest/gtest.h>

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace zorvane {
namespace {

using namespace Steinberg;
using test::EditEvent;
using test::EditLog;
using test::pumpFor;
using test::pumpUntil;

constexpr const wchar_t* kClassName = L"ZorvaneEditorV1";

Argb fromColorRef(COLORREF c) { return 0xff000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

int colourDistance(Argb a, Argb b) {
    int d = 0;
    for (int shift : {16, 8, 0})
        d = std::max(d, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return d;
}

LPARAM clientPoint(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

// A host window with our editor attached to it through the real view factory, and a
// recording component handler.
class Win32WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        controller = new Controller;
        controller->initialize(nullptr);
        controller->setComponentHandler(&handler);
        view = createEditorView(controller);
        ASSERT_NE(view, nullptr);
        editor = static_cast<Editor*>(view);
    }
    void TearDown() override {
        if (editor != nullptr) {
            if (attachedOk) editor->removed();
            editor->release();
        }
        controller->setComponentHandler(nullptr);
        controller->terminate();
        controller->release();
        Editor::setWindowFactory(nullptr);
        setUserDataFolderLookup({});
    }

    // Attaches and waits for the first complete frame.
    void attach() {
        ASSERT_EQ(editor->attached(host.hwnd(), kPlatformTypeHWND), kResultOk);
        attachedOk = true;
        child = ::FindWindowExW(host.hwnd(), nullptr, kClassName, nullptr);
        ASSERT_NE(child, nullptr);
        const Rect spatial = tabRect(static_cast<std::int32_t>(EditorPage::SpatializerPage));
        ASSERT_TRUE(pumpUntil([&] {
            return shows(5, 5, kColorBackground) && shows(static_cast<int>(spatial.x + 10), 419, kColorGreen);
        })) << "the editor never painted";
    }

    Argb pixel(int x, int y) const {
        HDC dc = ::GetDC(child);
        const COLORREF c = ::GetPixel(dc, x, y);
        ::ReleaseDC(child, dc);
        return fromColorRef(c);
    }
    bool shows(int x, int y, Argb colour) const { return colourDistance(pixel(x, y), colour) <= 6; }
    // The nearest pixel this far around: thin strokes that Wine's GDI+ draws without
    // anti-aliasing may land a pixel off.
    bool showsNear(int x, int y, Argb colour, int radius = 1) const {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (shows(x + dx, y + dy, colour)) return true;
        return false;
    }
    // A point on a knob's value track, at the angle that a value e reaches.
    static std::pair<int, int> trackPoint(const ControlSpec& c, double e, double scale = 1.0) {
        const double a = (135.0 + 270.0 * e) * 3.14159265358979323846 / 180.0;
        const double r = c.width + 4.0;
        return {static_cast<int>(std::lround((c.x + r * std::cos(a)) * scale)),
                static_cast<int>(std::lround((c.y + r * std::sin(a)) * scale))};
    }

    void send(UINT message, WPARAM wParam, int x, int y) { ::SendMessageW(child, message, wParam, clientPoint(x, y)); }
    void press(int x, int y) { send(WM_LBUTTONDOWN, MK_LBUTTON, x, y); }
    void moveTo(int x, int y, WPARAM keys = MK_LBUTTON) { send(WM_MOUSEMOVE, keys, x, y); }
    void releaseAt(int x, int y) { send(WM_LBUTTONUP, 0, x, y); }
    void click(int x, int y) {
        press(x, y);
        releaseAt(x, y);
    }
    // WM_MOUSEWHEEL carries a screen position.
    void wheel(int x, int y, int delta, WPARAM keys = 0) {
        POINT p{x, y};
        ::ClientToScreen(child, &p);
        ::SendMessageW(child, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(static_cast<short>(delta))),
                       clientPoint(p.x, p.y));
    }
    void setShift(bool down) {
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[VK_SHIFT] = down ? 0x80 : 0;
        ::SetKeyboardState(keys);
    }

    static const ControlSpec& row(ParamId id) { return kControlSpecs[static_cast<std::size_t>(controlIndexOf(id))]; }
    double value(ParamId id) const { return controller->getParamNormalized(static_cast<Vst::ParamID>(id)); }
    void setValue(ParamId id, double v) { controller->setParamNormalized(static_cast<Vst::ParamID>(id), v); }
    long endsOf(ParamId id) const { return std::count(log.begin(), log.end(), test::end(id)); }

    test::HostWindow host;
    HWND child = nullptr;
    EditLog log;
    test::RecordingHandler handler{log};
    Controller* controller = nullptr;
    IPlugView* view = nullptr;
    Editor* editor = nullptr;
    bool attachedOk = false;
};

TEST_F(Win32WindowTest, AttachMakesAChildOfTheEditorClassAndRemoveDestroysIt) {
    attach();
    EXPECT_EQ(::GetParent(child), host.hwnd());
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(child, GWL_STYLE));
    EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS), DWORD(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS));
    EXPECT_EQ(style & (WS_BORDER | WS_CAPTION | WS_THICKFRAME), 0u);
    EXPECT_EQ(::GetWindowLongPtrW(child, GWL_EXSTYLE) & ~WS_EX_NOPARENTNOTIFY, 0);
    EXPECT_EQ(test::windowText(child), L"Zorvane");
    RECT client{};
    ::GetClientRect(child, &client);
    EXPECT_EQ(client.right, 1040);
    EXPECT_EQ(client.bottom, 780);

    // The class asks for double-clicks, shows the arrow and never erases.
    const auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(child, GWLP_HINSTANCE));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(::GetClassInfoExW(instance, kClassName, &wc));
    EXPECT_EQ(wc.style, UINT(CS_DBLCLKS));
    EXPECT_EQ(wc.hbrBackground, nullptr);
    EXPECT_EQ(wc.hCursor, ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    EXPECT_EQ(wc.cbClsExtra, 0);
    EXPECT_EQ(wc.cbWndExtra, 0);
    EXPECT_EQ(::SendMessageW(child, WM_ERASEBKGND, 0, 0), 1);

    EXPECT_EQ(editor->removed(), kResultOk);
    attachedOk = false;
    EXPECT_FALSE(::IsWindow(child));
    EXPECT_EQ(::FindWindowExW(host.hwnd(), nullptr, kClassName, nullptr), nullptr);

    // The same view attaches again, with a new window of the same class.
    attach();
    EXPECT_TRUE(::IsWindow(child));
}

TEST_F(Win32WindowTest, AttachRefusesForeignTypesAndParentsThatAreNoWindows) {
    const struct {
        const char* what;
        HWND parent;
        const char* type;
    } cases[] = {
        {"X11 type", host.hwnd(), kPlatformTypeX11EmbedWindowID},
        {"no type", host.hwnd(), nullptr},
        {"no parent", nullptr, kPlatformTypeHWND},
        {"parent is no window", reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7ffffff0)), kPlatformTypeHWND},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(editor->attached(c.parent, c.type), kResultFalse) << c.what;
        EXPECT_FALSE(editor->hasWindow()) << c.what;
    }
    EXPECT_EQ(::FindWindowExW(host.hwnd(), nullptr, kClassName, nullptr), nullptr);
    attach();
}

// The first tick repaints, quiet ticks do not, and a change the host makes shows at
// the next tick. A black mark painted over the window tells whether it was repainted.
TEST_F(Win32WindowTest, ThePollRepaintsOnlyWhatChanged) {
    // Marks a corner that only a whole repaint covers, then pumps: until it is
    // covered when a repaint is due (a loaded machine may delay the 50 ms timer
    // well past its time), for 300 ms (six ticks) when none is.
    const auto markAndWait = [&](bool repaintDue) {
        HDC dc = ::GetDC(child);
        RECT mark{2, 760, 12, 770};
        ::FillRect(dc, &mark, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        ::ReleaseDC(child, dc);
        ::ValidateRect(child, nullptr);
        EXPECT_TRUE(shows(5, 765, 0xff000000));
        const auto repainted = [&] { return shows(5, 765, kColorBackground); };
        if (repaintDue) {
            const bool covered = pumpUntil(repainted, std::chrono::milliseconds(5000));
            pumpFor(std::chrono::milliseconds(300)); // the ticks after it, as for a quiet wait
            return covered;
        }
        pumpFor(std::chrono::milliseconds(300));
        return repainted();
    };
    ASSERT_EQ(editor->attached(host.hwnd(), kPlatformTypeHWND), kResultOk);
    attachedOk = true;
    child = ::FindWindowExW(host.hwnd(), nullptr, kClassName, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(markAndWait(true)) << "the first tick did not repaint";
    EXPECT_FALSE(markAndWait(false)) << "a quiet tick repainted";

    const ControlSpec& cutoff = row(ParamId::Cutoff);
    const auto [x, y] = trackPoint(cutoff, 0.93);
    setValue(ParamId::Cutoff, 0.5);
    ASSERT_LT(y + test::kHostOriginY, test::kScreenHeight);
    pumpFor(std::chrono::milliseconds(150));
    EXPECT_FALSE(showsNear(x, y, kColorGreen));
    setValue(ParamId::Cutoff, 0.95);
    EXPECT_TRUE(markAndWait(true)) << "a host change was not repainted";
    EXPECT_TRUE(showsNear(x, y, kColorGreen));
}

TEST_F(Win32WindowTest, PaintsTheFrameAtTheWindowsSize) {
    attach();
    // The opening page: the SPATIALIZER tab carries its accent, the others do not.
    const Rect spatial = tabRect(static_cast<std::int32_t>(EditorPage::SpatializerPage));
    const Rect crush = tabRect(static_cast<std::int32_t>(EditorPage::CrushDistPage));
    EXPECT_TRUE(shows(static_cast<int>(spatial.x + 10), 419, kColorGreen));
    EXPECT_TRUE(shows(static_cast<int>(crush.x + 10), 419, kColorPanel));
    EXPECT_TRUE(shows(23, 200, kColorGreen));
    EXPECT_TRUE(shows(801, 200, kColorOrange));

    // The host gives the view a scale and the size that goes with it.
    ASSERT_EQ(editor->setContentScaleFactor(1.25f), kResultOk);
    ViewRect r;
    editor->getSize(&r);
    ASSERT_EQ(editor->onSize(&r), kResultOk);
    RECT client{};
    ::GetClientRect(child, &client);
    EXPECT_EQ(client.right, 1300);
    EXPECT_EQ(client.bottom, 975);
    EXPECT_TRUE(pumpUntil(
        [&] { return shows(static_cast<int>((spatial.x + 10) * 1.25), static_cast<int>(419.5 * 1.25), kColorGreen); }));
    EXPECT_TRUE(shows(static_cast<int>(23.5 * 1.25), 250, kColorGreen));
    EXPECT_TRUE(shows(static_cast<int>(500 * 1.25), static_cast<int>(377 * 1.25), kColorBackground));

    // A click on a tab at that scale moves the accent there.
    click(static_cast<int>((crush.x + crush.width / 2) * 1.25), static_cast<int>((crush.y + 10) * 1.25));
    EXPECT_TRUE(pumpUntil(
        [&] { return shows(static_cast<int>((crush.x + 10) * 1.25), static_cast<int>(419.5 * 1.25), kColorOrange); }));
    EXPECT_TRUE(shows(static_cast<int>((spatial.x + 10) * 1.25), static_cast<int>(419.5 * 1.25), kColorPanel));
}

TEST_F(Win32WindowTest, DraggingAKnobIsOneCompleteEditWithTheMouseCaptured) {
    attach();
    const ControlSpec& knob = row(ParamId::Cutoff);
    const int x = static_cast<int>(knob.x);
    const int y = static_cast<int>(knob.y);
    const struct {
        bool shift;
        int dy;
        double expected; // from 0.2
    } cases[] = {
        {false, -125, 0.7},
        {true, -125, 0.2625},
        {false, 30, 0.08},
        // Above the window: the signed position clamps the value at the top.
        {false, -y - 20, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "shift " << c.shift << " dy " << c.dy);
        setValue(ParamId::Cutoff, 0.2);
        log.clear();
        press(x, y);
        EXPECT_EQ(::GetCapture(), child);
        setShift(c.shift);
        moveTo(x, y + c.dy);
        setShift(false);
        releaseAt(x, y + c.dy);
        EXPECT_NE(::GetCapture(), child);
        EXPECT_EQ(log, (EditLog{test::begin(ParamId::Cutoff), test::perform(ParamId::Cutoff, c.expected),
                                test::end(ParamId::Cutoff)}));
    }
}

TEST_F(Win32WindowTest, LosingTheCaptureEndsTheDragOnce) {
    attach();
    const ControlSpec& knob = row(ParamId::Resonance);
    press(static_cast<int>(knob.x), static_cast<int>(knob.y));
    ASSERT_EQ(::GetCapture(), child);
    // Another window takes the mouse: WM_CAPTURECHANGED.
    ::SetCapture(host.hwnd());
    EXPECT_EQ(endsOf(ParamId::Resonance), 1);
    moveTo(static_cast<int>(knob.x), static_cast<int>(knob.y) - 100);
    releaseAt(static_cast<int>(knob.x), static_cast<int>(knob.y) - 100);
    ::ReleaseCapture();
    EXPECT_EQ(log, (EditLog{test::begin(ParamId::Resonance), test::end(ParamId::Resonance)}));
}

TEST_F(Win32WindowTest, RemovingTheViewMidDragEndsTheEditBeforeTheWindowGoes) {
    attach();
    const ControlSpec& knob = row(ParamId::Accent);
    press(static_cast<int>(knob.x), static_cast<int>(knob.y));
    moveTo(static_cast<int>(knob.x), static_cast<int>(knob.y) - 20);
    ASSERT_EQ(editor->removed(), kResultOk);
    attachedOk = false;
    EXPECT_FALSE(::IsWindow(child));
    EXPECT_EQ(::GetCapture(), nullptr);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), test::end(ParamId::Accent));
    EXPECT_EQ(endsOf(ParamId::Accent), 1);
}

TEST_F(Win32WindowTest, DoubleClickResetsAndTheWheelStepsWhatIsUnderIt) {
    attach();
    const ControlSpec& accent = row(ParamId::Accent);
    const int ax = static_cast<int>(accent.x), ay = static_cast<int>(accent.y);
    setValue(ParamId::Accent, 0.9);
    // What a window system sends for a double-click on a class with CS_DBLCLKS.
    click(ax, ay);
    send(WM_LBUTTONDBLCLK, MK_LBUTTON, ax, ay);
    releaseAt(ax, ay);
    EXPECT_DOUBLE_EQ(value(ParamId::Accent), normalizedDefaults()[ParamId::Accent]);

    const ControlSpec& envelope = row(ParamId::Envelope);
    const struct {
        int delta;
        WPARAM keys;
        double step;
    } cases[] = {{120, 0, 0.015}, {-120, 0, -0.015}, {120, MK_SHIFT, 0.001}, {60, 0, 0.0075}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delta << " keys " << c.keys);
        setValue(ParamId::Envelope, 0.5);
        log.clear();
        // Near the lower right corner of the knob's hit box: read as a client point
        // without the conversion from the screen, it would miss the knob.
        wheel(static_cast<int>(envelope.x + envelope.width + 10), static_cast<int>(envelope.y + envelope.width + 20),
              c.delta, c.keys);
        EXPECT_EQ(log, (EditLog{test::begin(ParamId::Envelope), test::perform(ParamId::Envelope, 0.5 + c.step),
                                test::end(ParamId::Envelope)}));
    }
    // Over empty space the wheel changes nothing.
    log.clear();
    wheel(5, 775, 120);
    EXPECT_TRUE(log.empty());

    // SYNC on the delay page: one notch up from "1/8 T" is "1/2", written as a group edit.
    const Rect delayTab = tabRect(static_cast<std::int32_t>(EditorPage::DelayPage));
    click(static_cast<int>(delayTab.x + 20), static_cast<int>(delayTab.y + 10));
    setValue(ParamId::DelaySync, 1.0); // "1/8 T"
    setValue(ParamId::DelayLongSync, 0.0);
    log.clear();
    const ControlSpec& sync = row(ParamId::DelaySync);
    wheel(static_cast<int>(sync.x + sync.width / 2), static_cast<int>(sync.y + sync.height / 2), 120);
    EXPECT_EQ(log, (EditLog{test::groupStart(), test::begin(ParamId::DelayLongSync),
                            test::perform(ParamId::DelayLongSync, plainToNormalized(ParamId::DelayLongSync, 1)),
                            test::end(ParamId::DelayLongSync), test::groupEnd()}));
}

TEST_F(Win32WindowTest, HoverIsTrackedUntilTheMouseLeaves) {
    attach();
    const ControlSpec& cutoff = row(ParamId::Cutoff);
    const int x = static_cast<int>(cutoff.x), y = static_cast<int>(cutoff.y);
    POINT screen{x, y};
    ::ClientToScreen(child, &screen);
    ::SetCursorPos(screen.x, screen.y);
    moveTo(x, y, 0);
    EXPECT_EQ(editor->mouse().hoverIndex(), controlIndexOf(ParamId::Cutoff));
    TRACKMOUSEEVENT query{};
    query.cbSize = sizeof query;
    query.dwFlags = TME_QUERY;
    ASSERT_TRUE(::TrackMouseEvent(&query));
    EXPECT_EQ(query.dwFlags & TME_LEAVE, DWORD(TME_LEAVE));
    EXPECT_EQ(query.hwndTrack, child);
    // The hover ring shows under the knob.
    const int ringY = static_cast<int>(cutoff.y + cutoff.width + 8);
    EXPECT_TRUE(pumpUntil([&] {
        return colourDistance(pixel(x, ringY), kColorPanel) > 30 ||
               colourDistance(pixel(x, ringY - 1), kColorPanel) > 30;
    }));

    // The pointer goes elsewhere: the system reports the leave, the ring goes.
    ::SetCursorPos(5, 5);
    ::SendMessageW(child, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(editor->mouse().hoverIndex(), -1);
    EXPECT_TRUE(pumpUntil([&] { return shows(x, ringY, kColorPanel) && shows(x, ringY - 1, kColorPanel); }));
}

// Every view of one module uses one window class, which goes when the host leaves the
// module: loaded through the bundle as a host does.
TEST(Win32WindowClass, SharedByEveryViewAndGoneAfterTheModulesExit) {
    std::string error;
    auto module = host::PluginModule::load(ZORVANE_BUNDLE_PATH, error);
    ASSERT_TRUE(module) << error;
    const auto dll = static_cast<HMODULE>(module->nativeHandle());
    // Our own reference keeps the library mapped after the host's unload, so the
    // class table can be asked about it.
    wchar_t file[MAX_PATH] = {};
    ASSERT_GT(::GetModuleFileNameW(dll, file, MAX_PATH), 0u);
    const HMODULE kept = ::LoadLibraryW(file);
    ASSERT_EQ(kept, dll);
    {
        test::HostWindow first, second;
        auto a = host::PluginInstance::create(module, error);
        auto b = host::PluginInstance::create(module, error);
        ASSERT_TRUE(a && b) << error;
        IPtr<IPlugView> viewA = owned(a->controller()->createView(Vst::ViewType::kEditor));
        IPtr<IPlugView> viewB = owned(b->controller()->createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(viewA && viewB);
        ASSERT_EQ(viewA->attached(first.hwnd(), kPlatformTypeHWND), kResultOk);
        ASSERT_EQ(viewB->attached(second.hwnd(), kPlatformTypeHWND), kResultOk);
        const HWND childA = ::FindWindowExW(first.hwnd(), nullptr, kClassName, nullptr);
        const HWND childB = ::FindWindowExW(second.hwnd(), nullptr, kClassName, nullptr);
        ASSERT_TRUE(childA && childB);
        EXPECT_EQ(::GetClassLongPtrW(childA, GCW_ATOM), ::GetClassLongPtrW(childB, GCW_ATOM));
        EXPECT_EQ(reinterpret_cast<HMODULE>(::GetWindowLongPtrW(childA, GWLP_HINSTANCE)), dll);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        EXPECT_TRUE(::GetClassInfoExW(dll, kClassName, &wc));
        // The module's own view paints.
        EXPECT_TRUE(pumpUntil([&] {
            HDC dc = ::GetDC(childB);
            const Argb p = fromColorRef(::GetPixel(dc, 5, 5));
            ::ReleaseDC(childB, dc);
            return colourDistance(p, kColorBackground) <= 6;
        }));
        EXPECT_EQ(viewA->removed(), kResultOk);
        EXPECT_EQ(viewB->removed(), kResultOk);
        EXPECT_FALSE(::IsWindow(childA));
    }
    module.reset(); // ExitDll, FreeLibrary
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    EXPECT_FALSE(::GetClassInfoExW(kept, kClassName, &wc));
    ::FreeLibrary(kept);
}

// Native menus and dialogs opened by clicks on the window; the window keeps polling
// and painting while they are open.
class Win32WindowModalTest : public Win32WindowTest {
protected:
    void SetUp() override {
        Win32WindowTest::SetUp();
        setUserDataFolderLookup([this](std::filesystem::path& folder) {
            folder = dataHome.path();
            return true;
        });
    }
    test::TempDir dataHome;
};

TEST_F(Win32WindowModalTest, AListButtonsMenuEditsTheChosenValue) {
    attach();
    setValue(ParamId::Waveform, 0.0);
    log.clear();
    const ControlSpec& button = row(ParamId::Waveform);
    std::vector<test::SeenMenuItem> shown;
    test::ModalScript choose([&] {
        const auto menus = test::threadWindows(L"#32768");
        if (menus.empty()) return false;
        shown = test::readMenu(reinterpret_cast<HMENU>(::SendMessageW(menus[0], MN_GETHMENU, 0, 0)));
        // SAW UP is checked; two down is SINE.
        for (WPARAM key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN})
            ::PostMessageW(child, WM_KEYDOWN, key, 0);
        return true;
    });
    click(static_cast<int>(button.x + 20), static_cast<int>(button.y + 10));
    EXPECT_FALSE(choose.gaveUp());
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].state & MFS_CHECKED, UINT(MFS_CHECKED));
    EXPECT_EQ(shown[2].text, L"SINE");
    EXPECT_EQ(log, (EditLog{test::begin(ParamId::Waveform), test::perform(ParamId::Waveform, 2.0 / 3.0),
                            test::end(ParamId::Waveform)}));
}

TEST_F(Win32WindowModalTest, ThePresetMenuShowsNamesLiterallyAndTheHostKeepsRunningUnderADialog) {
    {
        PresetData p;
        p.name = "x";
        p.values = normalizedDefaults();
        std::string message;
        const auto folder = dataHome.path() / "Quenfield" / "Zorvane" / "Presets";
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(savePresetFile(folder / "Bass & Lead.zorvpreset", p, message)) << message;
    }
    attach();
    std::vector<test::SeenMenuItem> shown;
    test::ModalScript look([&] {
        const auto menus = test::threadWindows(L"#32768");
        if (menus.empty()) return false;
        shown = test::readMenu(reinterpret_cast<HMENU>(::SendMessageW(menus[0], MN_GETHMENU, 0, 0)));
        ::EndMenu();
        return true;
    });
    click(500, 45); // the preset field
    EXPECT_FALSE(look.gaveUp());
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0].text, L"FACTORY PRESETS");
    EXPECT_EQ(shown[0].submenu.size(), 24u);
    ASSERT_EQ(shown[1].submenu.size(), 1u);
    EXPECT_EQ(shown[1].submenu[0].text, L"Bass && Lead");

    // LOAD... opens the dialog; meanwhile the host turns Cutoff, and the window shows it.
    const ControlSpec& cutoff = row(ParamId::Cutoff);
    const auto [ax, ay] = trackPoint(cutoff, 0.93);
    setValue(ParamId::Cutoff, 0.1);
    pumpFor(std::chrono::milliseconds(120));
    bool changedWhileOpen = false;
    bool repaintedWhileOpen = false;
    test::ModalScript underDialog([&] {
        const auto dialogs = test::threadWindows(L"#32770");
        if (dialogs.empty() || test::windowText(dialogs[0]) != L"Load Zorvane preset") return false;
        if (!changedWhileOpen) {
            setValue(ParamId::Cutoff, 0.95);
            changedWhileOpen = true;
            return false;
        }
        if (!showsNear(ax, ay, kColorGreen)) return false;
        repaintedWhileOpen = true;
        ::PostMessageW(dialogs[0], WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    const Rect load = kTopButtons[1].box;
    click(static_cast<int>(load.x + 10), static_cast<int>(load.y + 10));
    EXPECT_FALSE(underDialog.gaveUp());
    EXPECT_TRUE(repaintedWhileOpen);
    EXPECT_DOUBLE_EQ(value(ParamId::Cutoff), 0.95);
}

} // namespace
} // namespace zorvane
