#pragma once

// A message on X11: a small dialog with the title, the text wrapped to its width and
// a row of buttons, in the editor's colours, on a connection of its own. A click on a
// button, Enter or Space (on the button with the keyboard focus, which Tab and the
// arrow keys move) closes it with that button; Escape and the window manager's close
// button close it with the last one.

#include "editor/control_specs.h"
#include "editor/x11/open_dialog.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvane::x11 {

struct OwnerWindow;

// The dialog's layout in design pixels (the editor's scale turns them into device
// pixels).
struct MessageBoxGeometry {
    float width;
    float height;
    std::vector<Rect> buttons;      // left to right
    std::vector<std::string> lines; // the wrapped text
};
MessageBoxGeometry messageBoxGeometry(std::string_view text, std::size_t buttonCount = 1);

struct MessageBoxContent {
    std::string title;
    std::string text;
    std::vector<std::string> buttons{"OK"}; // at least one
    std::size_t focusedButton = 0;          // where the keyboard focus starts
};

// Opens the dialog, centred on `owner` (may be null: then on the screen), and
// returns it open; its answer is the index of the button that closed it. Null when
// no X display can be opened.
std::unique_ptr<OwnDialog> openMessageBox(const MessageBoxContent& content, const OwnerWindow* owner);

// Modal: shows the dialog centred on the editor window handling the current event
// (see x11_owner.h) or on the screen, and returns the closing button's index once it
// is closed. Nullopt when no X display can be opened or the dialog could not be shown.
std::optional<int> runMessageBox(const MessageBoxContent& content);

// A warning with a single OK button, modal; false when it could not be shown.
bool showMessageBox(std::string_view title, std::string_view text);

} // namespace zorvane::x11
