#include "editor/x11/x11_dialogs.h"

#include "editor/x11/x11_message_box.h"
#include "editor/x11/x11_owner.h"
#include "editor/x11/x11_popup_menu.h"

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

private:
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
