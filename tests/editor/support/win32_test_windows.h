#pragma once

// Windows for the Win32 editor tests: a host's top-level window, a message pump that
// gives up after a while, and a script that acts inside a modal loop (a menu, a
// dialog, a message box) the way a user would, from a thread timer. Under Wine the
// test prefix has the null display driver: all of it lives in memory, nothing can
// appear on a real screen, and the script ends whatever is still open once its time
// is up, so no test can wait for a window nobody closes.
//
// The null driver's screen is 1024 x 768, fixed: what lies beyond it is clipped
// from every window, so pixel probes stay inside that area.

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zorvane::test {

inline constexpr int kScreenWidth = 1024;
inline constexpr int kScreenHeight = 768;
inline constexpr int kHostOriginX = 16;
inline constexpr int kHostOriginY = 12;

// A visible top-level window standing in for the host's editor frame: a plain
// popup a little away from the screen's origin, so that client and screen
// coordinates differ (by kHostOrigin).
class HostWindow {
public:
    explicit HostWindow(int width = 1040, int height = 780) {
        hwnd_ = ::CreateWindowExW(0, windowClass(), L"Host", WS_POPUP | WS_VISIBLE, kHostOriginX, kHostOriginY, width,
                                  height, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    }
    // The plain window class of the tests' host windows.
    static const wchar_t* windowClass() {
        static const ATOM atom = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = &::DefWindowProcW;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = L"ZorvaneTestHost";
            return ::RegisterClassExW(&wc);
        }();
        (void)atom;
        return L"ZorvaneTestHost";
    }
    ~HostWindow() {
        if (hwnd_ && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND hwnd() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
};

// A child window inside `parent`, as a host nests the window it gives a plug-in's
// view (or as the view's own window sits in it).
class ChildWindow {
public:
    explicit ChildWindow(HWND parent, int width = 1040, int height = 780) {
        hwnd_ = ::CreateWindowExW(0, HostWindow::windowClass(), L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, parent,
                                  nullptr, ::GetModuleHandleW(nullptr), nullptr);
    }
    ~ChildWindow() {
        if (hwnd_ && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
    }
    ChildWindow(const ChildWindow&) = delete;
    ChildWindow& operator=(const ChildWindow&) = delete;

    HWND hwnd() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
};

// Dispatches this thread's messages until `done` holds or `timeout` has passed.

inline bool pumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

inline void pumpFor(std::chrono::milliseconds time) {
    pumpUntil([] { return false; }, time);
}

inline std::wstring windowText(HWND hwnd) {
    wchar_t text[512] = {};
    ::GetWindowTextW(hwnd, text, 512);
    return text;
}

// This thread's visible windows of a class ("#32768" menus, "#32770" dialogs).
inline std::vector<HWND> threadWindows(const wchar_t* className) {
    struct Search {
        const wchar_t* className;
        std::vector<HWND> found;
    } search{className, {}};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hwnd, LPARAM p) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(p);
            wchar_t name[64] = {};
            ::GetClassNameW(hwnd, name, 64);
            if (::IsWindowVisible(hwnd) && std::wstring(name) == s.className) s.found.push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    // Menus are system windows that belong to no thread's list in every version.
    if (search.found.empty() && std::wstring(className) == L"#32768") {
        if (HWND menu = ::FindWindowW(L"#32768", nullptr); menu && ::IsWindowVisible(menu))
            search.found.push_back(menu);
    }
    return search.found;
}

// Runs `step` every 20 ms from a thread timer, which the modal loops of menus and
// dialogs dispatch, until it returns true. After `patience` it ends every menu and
// dialog this thread has open and records that it had to.
class ModalScript {
public:
    explicit ModalScript(std::function<bool()> step,
                         std::chrono::milliseconds patience = std::chrono::milliseconds(5000))
        : step_(std::move(step)), deadline_(std::chrono::steady_clock::now() + patience) {
        current() = this;
        timer_ = ::SetTimer(nullptr, 0, 20, &tick);
    }
    ~ModalScript() {
        ::KillTimer(nullptr, timer_);
        current() = nullptr;
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    bool finished() const { return finished_; }
    bool gaveUp() const { return gaveUp_; }

private:
    static ModalScript*& current() {
        static ModalScript* script = nullptr;
        return script;
    }
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        ModalScript* s = current();
        if (s == nullptr || s->finished_) return;
        if (s->step_()) {
            s->finished_ = true;
            return;
        }
        if (std::chrono::steady_clock::now() < s->deadline_) return;
        s->gaveUp_ = true;
        s->finished_ = true;
        ::EndMenu();
        for (HWND dialog : threadWindows(L"#32770"))
            ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }

    std::function<bool()> step_;
    std::chrono::steady_clock::time_point deadline_;
    UINT_PTR timer_ = 0;
    bool finished_ = false;
    bool gaveUp_ = false;
};

// What a menu handle holds, read back from the system.
struct SeenMenuItem {
    UINT type = 0;  // MFT_STRING, MFT_SEPARATOR
    UINT state = 0; // MFS_CHECKED, MFS_GRAYED
    UINT id = 0;
    std::wstring text;
    std::vector<SeenMenuItem> submenu;
};

inline std::vector<SeenMenuItem> readMenu(HMENU menu) {
    std::vector<SeenMenuItem> items;
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 255;
        if (!::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
        SeenMenuItem item;
        item.type = info.fType;
        item.state = info.fState;
        item.id = info.wID;
        item.text = text;
        if (info.hSubMenu) item.submenu = readMenu(info.hSubMenu);
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace zorvane::test
