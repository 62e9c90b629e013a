#pragma once

// Popup menus on X11: an override-redirect window per menu level (one level of
// submenus), drawn with the Cairo canvas in the editor's colours. Modal: the call runs
// its own event loop on a connection of its own until an item is chosen or the menu
// is dismissed (Escape, or a press outside every menu window).

#include "editor/platform_ui.h"

#include <optional>
#include <vector>

namespace zorvane::x11 {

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

// Shows the menu with its top left corner at `anchor`, a client point of the editor
// window that is handling the current event (see x11_owner.h), or at the pointer when
// no editor window is, and returns the chosen item's id, 0 when none was chosen.
// Nullopt when no X display can be opened (nothing was shown).
std::optional<int> runPopupMenu(const std::vector<MenuItem>& items, ClientPoint anchor);

} // namespace zorvane::x11
