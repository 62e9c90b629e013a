#include "editor/x11/x11_owner.h"

#include "editor/x11/x11_error_trap.h"

#include <X11/Xlib.h>

namespace zorvane::x11 {
namespace {

// The UI thread owns all windows; another thread never sees this thread's owner.
thread_local const OwnerWindow* tCurrent = nullptr;

} // namespace

OwnerScope::OwnerScope(const OwnerWindow& owner) : outer_(tCurrent), owner_(owner) { tCurrent = &owner_; }

OwnerScope::~OwnerScope() { tCurrent = outer_; }

const OwnerWindow* currentOwner() { return tCurrent; }

void releaseOwnerPointer(const OwnerWindow& owner) {
    if (owner.display == nullptr) return;
    ErrorTrap trap(owner.display);
    XUngrabPointer(owner.display, CurrentTime);
    XSync(owner.display, False);
}

void discardOwnerInput(const OwnerWindow& owner) {
    if (owner.display == nullptr || owner.window == 0) return;
    ErrorTrap trap(owner.display);
    XSync(owner.display, False);
    constexpr long kPointerInput = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    XEvent event;
    while (XCheckWindowEvent(owner.display, owner.window, kPointerInput, &event)) {
    }
}

} // namespace zorvane::x11
