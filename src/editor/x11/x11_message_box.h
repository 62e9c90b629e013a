#pragma once

// A warning on X11: a small modal dialog with the title, the text wrapped to its
// width and an OK button, in the editor's colours. It runs its own event loop on a
// connection of its own until OK (a click, Enter, Escape or Space) or the window
// manager's close button ends it.

#include "editor/control_specs.h"

#include <string>
#include <string_view>
#include <vector>

namespace zorvane::x11 {

// The dialog's layout in design pixels (the editor's scale turns them into device
// pixels).
struct MessageBoxGeometry {
    float width;
    float height;
    Rect okButton;
    std::vector<std::string> lines; // the wrapped text
};
MessageBoxGeometry messageBoxGeometry(std::string_view text);

// Shows the dialog, centred on the editor window handling the current event (see
// x11_owner.h) or on the screen, and returns once it is closed. False when no X
// display can be opened or the dialog could not be shown.
bool showMessageBox(std::string_view title, std::string_view text);

} // namespace zorvane::x11
