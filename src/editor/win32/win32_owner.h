#pragma once

// The editor window that is handling a message right now. Menus, dialogs and message
// boxes are opened from inside that handling; a menu is owned by this window and
// anchored at a point of its client area, dialogs by the host's window around it.

struct HWND__;

namespace zorvane::win32 {

// Makes `window` the current owner while it lives (scopes nest, as modal loops
// dispatch messages inside a handler).
class OwnerScope {
public:
    explicit OwnerScope(HWND__* window);
    ~OwnerScope();
    OwnerScope(const OwnerScope&) = delete;
    OwnerScope& operator=(const OwnerScope&) = delete;

private:
    HWND__* outer_;
};

// Null when no editor window of this thread is handling a message.
HWND__* currentOwner();

// What owns our dialogs and message boxes: the host's top-level window that holds
// the current owner. A modal dialog disables its owner; owned by our child window
// it would leave the host's window working, and could fall behind it.
HWND__* dialogOwner();

} // namespace zorvane::win32
