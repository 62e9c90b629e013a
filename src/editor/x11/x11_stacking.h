#pragma once

// Where our windows stand among the host's. A window manager keeps a dialog with the
// window it is transient for: above it, and minimised, moved between desktops and
// raised with it. That must be the host's top-level window as the window manager
// knows it (the one carrying WM_STATE), not the frame the manager put around it,
// nor the host's window our editor sits in. And a click in the editor while one of
// our dialogs is open brings the dialog to the front with the keyboard focus, as a
// click on a window under a modal dialog does.

#include <sys/types.h>

#include <vector>

typedef struct _XDisplay Display;

namespace zorvane::x11 {

// The top-level window that holds `window`: its nearest ancestor (or itself) with
// WM_STATE, else the one just below the root (no window manager). 0 when the window
// is gone. The caller traps X errors.
unsigned long hostTopLevel(Display* display, unsigned long window);

// Marks `window` transient for `topLevel` (nothing for 0).
void makeTransientFor(Display* display, unsigned long window, unsigned long topLevel);

// Raises `window` and gives it the keyboard focus: directly, and by asking the
// window manager (which may refuse a direct focus change), as a pager does for a
// user's click.
void bringForward(Display* display, unsigned long window);

// The mapped top-level windows that process `pid` made (by their _NET_WM_PID).
std::vector<unsigned long> windowsOfProcess(Display* display, pid_t pid);

} // namespace zorvane::x11
