#pragma once

// The editor window that is handling a message right now. Menus, dialogs and message
// boxes are opened from inside that handling; they are owned by this window, and a
// menu's anchor is a point of its client area.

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

} // namespace zorvane::win32
