#pragma once

// The Linux binding of PlatformUi. File dialogs are zenity or kdialog, the folder is
// shown with xdg-open, and menus and messages are windows of our own. While the host
// gives a run loop (IRunLoop, asked from the view's IPlugFrame) every one of them is
// followed through it, so the host keeps running while they are open; without one
// each call waits for its answer, as a modal dialog would.

#include "editor/platform_ui.h"
#include "editor/x11/open_dialog.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace zorvane {

// The menus and message windows the binding draws itself: X11 windows in the
// plug-in; tests put a script in their place, so that none of them can reach a
// display.
class OwnDialogs {
public:
    virtual ~OwnDialogs() = default;

    // Each returns the window open, or null when nothing can be shown (no display).
    virtual std::unique_ptr<OwnDialog> openMenu(const std::vector<MenuItem>& items, ClientPoint anchor) = 0;
    // `buttons` from left to right; the keyboard focus starts on `focusedButton`;
    // Escape and the window's close button answer the last one.
    virtual std::unique_ptr<OwnDialog> openMessage(std::string_view title, std::string_view text,
                                                   const std::vector<std::string>& buttons,
                                                   std::size_t focusedButton) = 0;
    // The view left the host's window: nothing may be placed on it any more.
    virtual void viewRemoved() {}

    // The host's top-level window the view is in, which the dialog tools are
    // attached to; 0 when there is none to name.
    virtual unsigned long hostWindow() { return 0; }
    // Brings the windows the dialog tool `pid` opened to the front with the focus.
    virtual void raiseWindowsOf(pid_t /*pid*/) {}
};

// `ownDialogs` may be null: then there are no menus, and messages go to the dialog
// tool.
std::unique_ptr<PlatformUi> makeLinuxPlatformUi(std::unique_ptr<OwnDialogs> ownDialogs);

} // namespace zorvane
