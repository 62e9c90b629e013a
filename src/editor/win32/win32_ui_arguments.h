#pragma once

// What the Win32 binding of PlatformUi hands to the system, built as plain data
// from the editor's requests: the items of a popup menu as AppendMenuW takes them,
// the fields of the common file dialogs, the message box and the shell's "open".
// platform_ui_win32.cpp makes the calls; tests check these values.

#include "editor/platform_ui.h"

#include <windows.h>

#include <commdlg.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zorvane::win32 {

// One AppendMenuW call: flags MF_STRING (with MF_CHECKED, MF_GRAYED), MF_POPUP or
// MF_SEPARATOR; the command id (0 for separators and submenus); the text with every
// "&" doubled, so that the menu shows it instead of underlining the next letter.
struct MenuEntry {
    UINT flags = MF_STRING;
    UINT id = 0;
    std::wstring text;
    std::vector<MenuEntry> submenu;
};

std::vector<MenuEntry> menuEntries(const std::vector<MenuItem>& items);

// The file name buffer of both dialogs, in UTF-16 characters.
inline constexpr std::size_t kFileBufferLength = 32768;

// Everything an OPENFILENAMEW points at, kept alive for the dialog's call.
struct FileDialogArguments {
    bool save = false;
    std::wstring title;
    // Pairs of display name and pattern, each closed by a zero, the list by another.
    std::wstring filter;
    std::wstring initialFolder;
    std::wstring defaultExtension; // without the dot
    // kFileBufferLength characters, zero-filled, beginning with the proposed name.
    std::vector<wchar_t> file;
    DWORD flags = 0;
};

FileDialogArguments fileDialogArguments(const FileDialogRequest& request);

// The structure for GetSaveFileNameW / GetOpenFileNameW, pointing into `arguments`.
OPENFILENAMEW openFileName(FileDialogArguments& arguments, HWND owner);

// What the dialog chose: the buffer up to its first zero character.
std::filesystem::path chosenPath(const FileDialogArguments& arguments);

// MessageBoxW: a warning with a single OK button.
struct MessageBoxArguments {
    std::wstring title;
    std::wstring text;
    UINT flags = 0;
};

MessageBoxArguments messageBoxArguments(std::string_view title, std::string_view text);

// ShellExecuteW (owner, verb, file, no parameters, no working folder, show).
struct ShellOpenArguments {
    std::wstring verb;
    std::wstring file;
    int show = 0;
};

ShellOpenArguments shellOpenArguments(const std::filesystem::path& folder);

// ShellExecuteW reports failure as a value of 32 or less.
bool shellOpenSucceeded(HINSTANCE result);

} // namespace zorvane::win32
