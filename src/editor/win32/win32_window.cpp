// The editor's window on Windows: a child of the host's window, drawn with GDI+ into
// an off-screen bitmap that is copied onto the window in one BitBlt. Window messages
// become the editor's mouse calls, and a 50 ms window timer drives the poll.

#include "editor/win32/win32_window.h"

#include "editor/editor.h"
#include "editor/editor_platform.h"
#include "editor/win32/gdiplus_canvas.h"
#include "editor/win32/win32_owner.h"
#include "plugin/module_entry.h"

#include "pluginterfaces/gui/iplugview.h"

#include <windowsx.h>

#include <cstring>
#include <new>

namespace zorvane {

using namespace Steinberg;

namespace win32 {
namespace {

// The instance the class was registered with, while it is.
HINSTANCE gClassInstance = nullptr;

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The class is registered with the first window and stays for the others.
bool ensureWindowClass(HINSTANCE instance) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (::GetClassInfoExW(instance, kEditorWindowClass, &existing)) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS; // double-clicks reset knobs
    wc.lpfnWndProc = &windowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = nullptr;
    wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)); // an integer resource id
    wc.hbrBackground = nullptr;                                                // the paint covers every pixel
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = kEditorWindowClass;
    wc.hIconSm = nullptr;
    if (::RegisterClassExW(&wc) == 0) return false;
    gClassInstance = instance;
    return true;
}

// Once the host has left the module, no window of ours can exist: the class goes
// with it, before the library may be unloaded.
void unregisterWindowClass() {
    if (gClassInstance == nullptr) return;
    ::UnregisterClassW(kEditorWindowClass, gClassInstance);
    gClassInstance = nullptr;
}

const ModuleTerminator kUnregisterAtExit{&unregisterWindowClass};

// Keeps the view alive across a handler: a menu or dialog runs its own message loop,
// in which the host may remove and release the view.
class ViewReference {
public:
    explicit ViewReference(Editor& editor) : editor_(editor) { editor_.addRef(); }
    ~ViewReference() { editor_.release(); }
    ViewReference(const ViewReference&) = delete;
    ViewReference& operator=(const ViewReference&) = delete;

private:
    Editor& editor_;
};

class Win32EditorWindow final : public EditorWindow {
public:
    explicit Win32EditorWindow(Editor& editor) : editor_(editor) {}

    ~Win32EditorWindow() override {
        if (hwnd_ == nullptr) return; // the host's window took ours with it
        ::KillTimer(hwnd_, kPollTimerId);
        // What the destruction still sends goes to the default handling.
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd_);
    }
    Win32EditorWindow(const Win32EditorWindow&) = delete;
    Win32EditorWindow& operator=(const Win32EditorWindow&) = delete;

    bool open(HWND parent, HINSTANCE instance) {
        const ViewRect& rect = editor_.getRect();
        HWND hwnd = ::CreateWindowExW(0, kEditorWindowClass, kEditorWindowName, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                                      0, 0, rect.getWidth(), rect.getHeight(), parent, nullptr, instance, this);
        if (hwnd == nullptr) return false;
        hwnd_ = hwnd;
        ::SetTimer(hwnd_, kPollTimerId, static_cast<UINT>(Editor::kPollIntervalMs), nullptr);
        return true;
    }

    //--- EditorWindow
    void invalidate() override {
        if (hwnd_) ::InvalidateRect(hwnd_, nullptr, FALSE);
    }
    void captureMouse() override {
        if (hwnd_) ::SetCapture(hwnd_);
    }
    // The system reports the end with WM_CAPTURECHANGED before this returns.
    void releaseMouse() override {
        if (hwnd_ && ::GetCapture() == hwnd_) ::ReleaseCapture();
    }
    void trackMouseLeave() override {
        if (!hwnd_) return;
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = hwnd_;
        track.dwHoverTime = HOVER_DEFAULT;
        ::TrackMouseEvent(&track);
    }
    void resize(int width, int height) override {
        if (hwnd_) ::SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
    }

    static LRESULT handle(Win32EditorWindow& self, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;

private:
    void paint(HWND hwnd);

    Editor& editor_;
};

void Win32EditorWindow::paint(HWND hwnd) {
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(hwnd, &ps);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    const int w = client.right - client.left;
    const int h = client.bottom - client.top;
    if (dc != nullptr && w > 0 && h > 0) {
        HDC memory = ::CreateCompatibleDC(dc);
        HBITMAP bitmap = memory != nullptr ? ::CreateCompatibleBitmap(dc, w, h) : nullptr;
        if (bitmap != nullptr) {
            HGDIOBJ previous = ::SelectObject(memory, bitmap);
            {
                gdiplus::GdiplusCanvas canvas(memory, w, h);
                editor_.paintFrame(canvas);
            }
            // Whatever the drawing managed, the frame goes on screen in one copy.
            ::BitBlt(dc, 0, 0, w, h, memory, 0, 0, SRCCOPY);
            ::SelectObject(memory, previous);
            ::DeleteObject(bitmap);
        }
        if (memory != nullptr) ::DeleteDC(memory);
    }
    ::EndPaint(hwnd, &ps);
}

// Static, with the window and the view taken up front: a handler that ends in a
// modal loop may see the window destroyed before it returns, so nothing of the
// window is touched after the view has been called.
LRESULT Win32EditorWindow::handle(Win32EditorWindow& self, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Editor& editor = self.editor_;
    const auto mouseInput = [&](auto&& call) {
        const ViewReference keep(editor);
        const OwnerScope owner(hwnd);
        call();
        return LRESULT{0};
    };
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_PAINT: self.paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1; // the paint covers every pixel: no erase, no flicker
    case WM_TIMER: {
        const ViewReference keep(editor);
        editor.onTimer();
        return 0;
    }
    case WM_MOUSEMOVE: return mouseInput([&] { editor.onMouseMove(x, y, ::GetKeyState(VK_SHIFT) < 0); });
    case WM_LBUTTONDOWN: return mouseInput([&] { editor.onLeftButtonDown(x, y); });
    case WM_LBUTTONUP: return mouseInput([&] { editor.onLeftButtonUp(); });
    case WM_LBUTTONDBLCLK: return mouseInput([&] { editor.onLeftButtonDoubleClick(x, y); });
    case WM_MOUSEWHEEL: {
        POINT p{x, y}; // screen coordinates for this message
        ::ScreenToClient(hwnd, &p);
        const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        const bool shift = (GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT) != 0;
        return mouseInput([&] { editor.onMouseWheel(p.x, p.y, delta, shift); });
    }
    case WM_CAPTURECHANGED: return mouseInput([&] { editor.onCaptureLost(); });
    case WM_MOUSELEAVE: return mouseInput([&] { editor.onMouseLeave(); });
    case WM_NCDESTROY:
        // Destroyed from outside (with the host's window): forget the handle.
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self.hwnd_ = nullptr;
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    default: return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* window = static_cast<Win32EditorWindow*>(create->lpCreateParams);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
        if (window) window->hwnd_ = hwnd;
    }
    auto* window = reinterpret_cast<Win32EditorWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (window == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    return Win32EditorWindow::handle(*window, hwnd, message, wParam, lParam);
}

} // namespace

HINSTANCE editorModuleInstance() {
    if (void* entered = moduleHandle()) return static_cast<HINSTANCE>(entered);
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&windowProc), &self);
    return self;
}

} // namespace win32

std::unique_ptr<EditorWindow> makeEditorWindow(Editor& editor, void* parent, FIDString platformType) {
    using namespace win32;
    if (parent == nullptr || platformType == nullptr || std::strcmp(platformType, kPlatformTypeHWND) != 0)
        return nullptr;
    const HINSTANCE instance = editorModuleInstance();
    // A failed registration shows as a window that cannot be made.
    ensureWindowClass(instance);
    std::unique_ptr<Win32EditorWindow> window;
    try {
        window = std::make_unique<Win32EditorWindow>(editor);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!window->open(static_cast<HWND>(parent), instance)) return nullptr;
    return window;
}

} // namespace zorvane
