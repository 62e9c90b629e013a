#include "editor/win32/platform_ui_win32.h"

#include "editor/win32/win32_owner.h"
#include "editor/win32/win32_ui_arguments.h"

#include <shellapi.h>

#include <utility>

namespace zorvane {
namespace win32 {
namespace {

// Appends `entries` to `menu`; false (the caller destroys the menu) when the system
// refuses. A submenu is destroyed with the menu that holds it.
bool appendEntries(HMENU menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& e : entries) {
        if (e.flags & MF_POPUP) {
            HMENU submenu = ::CreatePopupMenu();
            if (submenu == nullptr) return false;
            if (!appendEntries(submenu, e.submenu) ||
                !::AppendMenuW(menu, e.flags, reinterpret_cast<UINT_PTR>(submenu), e.text.c_str())) {
                ::DestroyMenu(submenu);
                return false;
            }
        } else if (e.flags & MF_SEPARATOR) {
            if (!::AppendMenuW(menu, e.flags, 0, nullptr)) return false;
        } else if (!::AppendMenuW(menu, e.flags, e.id, e.text.c_str())) {
            return false;
        }
    }
    return true;
}

template <class F, class... Args> void answer(const F& done, Args&&... args) {
    if (done) done(std::forward<Args>(args)...);
}

class Win32PlatformUi final : public PlatformUi {
public:
    explicit Win32PlatformUi(UiCalls calls) : calls_(std::move(calls)) {}
    ~Win32PlatformUi() override = default;
    Win32PlatformUi(const Win32PlatformUi&) = delete;
    Win32PlatformUi& operator=(const Win32PlatformUi&) = delete;

    void popupMenu(const std::vector<MenuItem>& items, ClientPoint anchor, MenuDone done) override {
        HWND owner = currentOwner();
        HMENU menu = ::CreatePopupMenu();
        // Without an owner window or a menu nothing can be chosen: a cancelled menu.
        if (owner == nullptr || menu == nullptr || !appendEntries(menu, menuEntries(items))) {
            if (menu != nullptr) ::DestroyMenu(menu);
            answer(done, 0);
            return;
        }
        POINT screen{anchor.x, anchor.y};
        ::ClientToScreen(owner, &screen);
        menuOpen_ = true;
        runModal([&] { return calls_.trackPopupMenu(menu, screen, owner); },
                 [&](int id) {
                     menuOpen_ = false;
                     ::DestroyMenu(menu);
                     menu = nullptr;
                     answer(done, id);
                 });
        if (menu != nullptr) ::DestroyMenu(menu); // the view went while it was open
    }

    void messageBox(std::string_view title, std::string_view text, MessageDone done) override {
        const MessageBoxArguments a = messageBoxArguments(title, text);
        HWND owner = dialogOwner();
        runModal([&] { return calls_.messageBox(owner, a.text.c_str(), a.title.c_str(), a.flags); },
                 [&](int) { answer(done); });
    }

    void fileDialog(const FileDialogRequest& request, DialogDone done) override {
        FileDialogArguments a = fileDialogArguments(request);
        OPENFILENAMEW ofn = openFileName(a, dialogOwner());
        runModal(
            [&]() -> FileDialogResult {
                const BOOL chosen = a.save ? calls_.getSaveFileName(&ofn) : calls_.getOpenFileName(&ofn);
                if (chosen) return FileDialogResult::chosen(chosenPath(a));
                // A plain cancel reports no error; the browser has the failure's message.
                return calls_.commDlgExtendedError() != 0 ? FileDialogResult::failed() : FileDialogResult::cancelled();
            },
            [&](FileDialogResult result) { answer(done, std::move(result)); });
    }

    void openFolder(const std::filesystem::path& folder, FolderDone done) override {
        const ShellOpenArguments a = shellOpenArguments(folder);
        HWND owner = dialogOwner();
        runModal(
            [&] {
                return shellOpenSucceeded(
                    calls_.shellExecute(owner, a.verb.c_str(), a.file.c_str(), nullptr, nullptr, a.show));
            },
            [&](bool opened) { answer(done, opened); });
    }

    void viewAttached(Steinberg::IPlugFrame*) override {}

    void viewRemoved() override {
        if (depth_ == 0) return;
        // The answers of what is still open go nowhere; our menu can be closed at once.
        ++generation_;
        if (menuOpen_) ::EndMenu();
        menuOpen_ = false;
    }

    bool busy() const override { return depth_ > 0; }
    // Our modal calls disable the host's window they are owned by: Windows itself
    // brings them forward when it is clicked.
    void bringForward() override {}

private:
    // Runs a modal call and hands its result on, unless the view was removed (or
    // this binding destroyed) while the call's own message loop ran.
    template <class Call, class Deliver> void runModal(Call call, Deliver deliver) {
        const std::weak_ptr<int> alive = alive_;
        const unsigned generation = generation_;
        ++depth_;
        auto result = call();
        if (alive.expired()) return;
        --depth_;
        if (generation != generation_) return;
        deliver(std::move(result));
    }

    UiCalls calls_;
    int depth_ = 0;
    unsigned generation_ = 0;
    bool menuOpen_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace

UiCalls UiCalls::system() {
    UiCalls c;
    c.trackPopupMenu = [](HMENU menu, POINT screen, HWND owner) {
        return static_cast<int>(::TrackPopupMenu(menu, TPM_RETURNCMD, screen.x, screen.y, 0, owner, nullptr));
    };
    c.getSaveFileName = [](OPENFILENAMEW* ofn) { return ::GetSaveFileNameW(ofn); };
    c.getOpenFileName = [](OPENFILENAMEW* ofn) { return ::GetOpenFileNameW(ofn); };
    c.commDlgExtendedError = [] { return ::CommDlgExtendedError(); };
    c.messageBox = [](HWND owner, LPCWSTR text, LPCWSTR title, UINT flags) {
        return ::MessageBoxW(owner, text, title, flags);
    };
    c.shellExecute = [](HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT show) {
        return ::ShellExecuteW(owner, verb, file, parameters, folder, show);
    };
    return c;
}

std::unique_ptr<PlatformUi> makeWin32PlatformUi(UiCalls calls) {
    return std::make_unique<Win32PlatformUi>(std::move(calls));
}

} // namespace win32

std::unique_ptr<PlatformUi> makePlatformUi() { return win32::makeWin32PlatformUi(win32::UiCalls::system()); }

} // namespace zorvane
