#pragma once

// The Windows binding of PlatformUi: TrackPopupMenu menus, the common file dialogs,
// MessageBoxW and the shell's "open". Each of them is modal, so every answer is given
// before the call returns. Menus and dialogs are owned by the editor window that is
// handling the click (win32_owner.h).

#include "editor/platform_ui.h"

#include <windows.h>

#include <commdlg.h>

#include <functional>
#include <memory>

namespace zorvane::win32 {

// The modal system calls, so that tests can stand in for them. system() gives the
// real ones.
struct UiCalls {
    // TrackPopupMenu with TPM_RETURNCMD at the screen point: the chosen id, 0 for none.
    std::function<int(HMENU menu, POINT screen, HWND owner)> trackPopupMenu;
    std::function<BOOL(OPENFILENAMEW*)> getSaveFileName;
    std::function<BOOL(OPENFILENAMEW*)> getOpenFileName;
    std::function<DWORD()> commDlgExtendedError;
    std::function<int(HWND owner, LPCWSTR text, LPCWSTR title, UINT flags)> messageBox;
    std::function<HINSTANCE(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT show)>
        shellExecute;

    static UiCalls system();
};

std::unique_ptr<PlatformUi> makeWin32PlatformUi(UiCalls calls);

} // namespace zorvane::win32
