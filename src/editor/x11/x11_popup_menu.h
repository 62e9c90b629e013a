#pragma once

// Popup menus on X11: an override-redirect window per menu level (one level of
// submenus), drawn with the Cairo canvas in the editor's colours, on a connection of
// their own. A menu holds the pointer and the keyboard until an item is chosen or it
// is dismissed (Escape, or a press outside every menu window).

#include "editor/platform_ui.h"
#include "editor/x11/open_dialog.h"

#include <memory>
#include <optional>
#include <vector>

namespace zorvane::x11 {

struct OwnerWindow;

// Where the rows of a menu lie, in design pixels (the editor's scale turns them into
// device pixels).
struct MenuRow {
    float top;
    float height;
};
struct MenuGeometry {
    float width;
    float height;
    std::vector<MenuRow> rows; // one per item, in order
};
MenuGeometry menuGeometry(const std::vector<MenuItem>& items);

// Opens the menu with its top left corner at `anchor`, a client point of `owner`, or
// at the pointer when there is no owner, and returns it open; its answer is the
// chosen item's id, 0 when none was chosen (or the menu could not take the pointer).
// When `owner` is handling the press that opened the menu, owner->display is set and
// that press's pointer grab is ended. Null when no X display can be opened.
std::unique_ptr<OwnDialog> openPopupMenu(const std::vector<MenuItem>& items, ClientPoint anchor,
                                         const OwnerWindow* owner);

// Modal: the menu on the editor window that is handling the current event (see
// x11_owner.h), run until it closes. Nullopt when no X display can be opened
// (nothing was shown).
std::optional<int> runPopupMenu(const std::vector<MenuItem>& items, ClientPoint anchor);

} // namespace zorvane::x11
