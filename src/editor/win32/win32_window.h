#pragma once

// The editor's child window on Windows: its class, registered once per module with
// the module's instance handle and unregistered when the module is left for the last
// time, and the poll timer.

#include <windows.h>

namespace zorvane::win32 {

inline constexpr const wchar_t* kEditorWindowClass = L"ZorvaneEditorV1";
inline constexpr const wchar_t* kEditorWindowName = L"Zorvane";
inline constexpr UINT_PTR kPollTimerId = 1;

// The instance the editor's window class belongs to: the one the host entered the
// module with, or the module holding this code where no host did.
HINSTANCE editorModuleInstance();

} // namespace zorvane::win32
