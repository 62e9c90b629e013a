#pragma once

// The editor window that is handling an input event right now. Popup menus and
// message boxes are opened from inside that handling; they place themselves relative
// to this window, take their size from its scale, and let it drop the pointer grab and
// the input that arrived while they were open, as a modal window would.

typedef struct _XDisplay Display;

namespace zorvane::x11 {

struct OwnerWindow {
    Display* display = nullptr; // the owner's own connection
    unsigned long window = 0;   // an X Window id
    double scale = 1.0;         // the editor's content scale factor
};

// Makes `owner` the current owner while it lives (scopes nest).
class OwnerScope {
public:
    explicit OwnerScope(const OwnerWindow& owner);
    ~OwnerScope();
    OwnerScope(const OwnerScope&) = delete;
    OwnerScope& operator=(const OwnerScope&) = delete;

private:
    const OwnerWindow* outer_;
    OwnerWindow owner_;
};

// Null when no editor window is handling an event on this thread.
const OwnerWindow* currentOwner();

// Ends the owner's pointer grab (the implicit one of the press that opened a menu),
// so that a window on another connection can take the pointer.
void releaseOwnerPointer(const OwnerWindow& owner);

// Drops the pointer input the owner received while a modal window was up.
void discardOwnerInput(const OwnerWindow& owner);

} // namespace zorvane::x11
