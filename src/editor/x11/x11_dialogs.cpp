#include "editor/x11/x11_dialogs.h"

#include "editor/x11/x11_error_trap.h"
#include "editor/x11/x11_message_box.h"
#include "editor/x11/x11_owner.h"
#include "editor/x11/x11_popup_menu.h"
#include "editor/x11/x11_stacking.h"

#include <X11/Xlib.h>

#include <optional>

namespace zorvane::x11 {
namespace {

class X11Dialogs final : public OwnDialogs {
public:
    std::unique_ptr<OwnDialog> openMenu(const std::vector<MenuItem>& items, ClientPoint anchor) override {
        return openPopupMenu(items, anchor, owner());
    }

    std::unique_ptr<OwnDialog> openMessage(std::string_view title, std::string_view text,
                                           const std::vector<std::string>& buttons,
                                           std::size_t focusedButton) override {
        return openMessageBox({std::string(title), std::string(text), buttons, focusedButton}, owner());
    }

    void viewRemoved() override { lastSeen_.reset(); }

    unsigned long hostWindow() override {
        unsigned long host = 0;
        const bool ok =
            withOwner([&](Display* display, const OwnerWindow& o) { host = hostTopLevel(display, o.window); });
        return ok ? host : 0;
    }

    void raiseWindowsOf(pid_t pid) override {
        withOwner([&](Display* display, const OwnerWindow&) {
            for (unsigned long window : windowsOfProcess(display, pid))
                bringForward(display, window);
        });
    }

private:
    // Runs `use` on a connection: the editor window's while it handles an event,
    // else one of its own for the call. False when there was none, or a request failed.
    template <class Use> bool withOwner(Use use) {
        const OwnerWindow* o = owner();
        if (o == nullptr) return false;
        Display* display = o->display != nullptr ? o->display : XOpenDisplay(nullptr);
        if (display == nullptr) return false;
        bool ok = false;
        {
            ErrorTrap trap(display);
            use(display, *o);
            ok = trap.sync();
        }
        if (display != o->display) XCloseDisplay(display);
        return ok;
    }

    const OwnerWindow* owner() {
        if (const OwnerWindow* current = currentOwner()) {
            // Only the window and its scale are kept: the connection is the editor
            // window's, in use only while it handles an event.
            lastSeen_ = OwnerWindow{nullptr, current->window, current->scale};
            return current;
        }
        return lastSeen_ ? &*lastSeen_ : nullptr;
    }

    std::optional<OwnerWindow> lastSeen_;
};

} // namespace

std::unique_ptr<OwnDialogs> makeDialogs() { return std::make_unique<X11Dialogs>(); }

} // namespace zorvane::x11
