#include "editor/win32/win32_owner.h"

#include <windows.h>

namespace zorvane::win32 {
namespace {

// Windows belong to the thread that made them; another thread has its own owner.
thread_local HWND__* tCurrent = nullptr;

} // namespace

OwnerScope::OwnerScope(HWND__* window) : outer_(tCurrent) { tCurrent = window; }

OwnerScope::~OwnerScope() { tCurrent = outer_; }

HWND__* currentOwner() { return tCurrent; }

HWND__* dialogOwner() {
    if (tCurrent == nullptr) return nullptr;
    HWND top = ::GetAncestor(tCurrent, GA_ROOT);
    return top != nullptr ? top : tCurrent;
}

} // namespace zorvane::win32
