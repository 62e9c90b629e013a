#include "editor/win32/win32_ui_arguments.h"

#include "editor/win32/win32_text.h"

#include <algorithm>
#include <cstdint>

namespace zorvane::win32 {

std::vector<MenuEntry> menuEntries(const std::vector<MenuItem>& items) {
    std::vector<MenuEntry> entries;
    entries.reserve(items.size());
    for (const MenuItem& item : items) {
        MenuEntry e;
        if (item.separator) {
            e.flags = MF_SEPARATOR;
            entries.push_back(std::move(e));
            continue;
        }
        e.text = widen(escapeMenuMnemonics(item.text));
        if (!item.submenu.empty()) {
            e.flags = MF_STRING | MF_POPUP;
            e.submenu = menuEntries(item.submenu);
        } else {
            e.flags = MF_STRING;
            e.id = item.id > 0 ? static_cast<UINT>(item.id) : 0;
            if (item.checked) e.flags |= MF_CHECKED;
        }
        if (item.greyed) e.flags |= MF_GRAYED;
        entries.push_back(std::move(e));
    }
    return entries;
}

FileDialogArguments fileDialogArguments(const FileDialogRequest& request) {
    FileDialogArguments a;
    a.save = request.mode == FileDialogMode::Save;
    a.title = widen(request.title);
    if (!request.filterPattern.empty()) {
        a.filter = widen(request.filterName);
        a.filter.push_back(L'\0');
        a.filter += widen(request.filterPattern);
        a.filter.push_back(L'\0');
        a.filter.push_back(L'\0');
    }
    a.initialFolder = request.folder.wstring();
    a.defaultExtension = widen(request.defaultExtension);
    a.file.assign(kFileBufferLength, L'\0');
    // A name that would not leave room for its closing zero is not proposed at all
    // (a preset name has at most 512 bytes, so this does not happen).
    const std::wstring proposed = widen(request.proposedName);
    if (proposed.size() < kFileBufferLength) std::copy(proposed.begin(), proposed.end(), a.file.begin());
    a.flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
              (a.save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    return a;
}

OPENFILENAMEW openFileName(FileDialogArguments& arguments, HWND owner) {
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = arguments.filter.empty() ? nullptr : arguments.filter.c_str();
    ofn.nFilterIndex = arguments.filter.empty() ? 0 : 1;
    ofn.lpstrFile = arguments.file.data();
    ofn.nMaxFile = static_cast<DWORD>(arguments.file.size());
    ofn.lpstrInitialDir = arguments.initialFolder.empty() ? nullptr : arguments.initialFolder.c_str();
    ofn.lpstrTitle = arguments.title.c_str();
    ofn.lpstrDefExt = arguments.defaultExtension.empty() ? nullptr : arguments.defaultExtension.c_str();
    ofn.Flags = arguments.flags;
    return ofn;
}

std::filesystem::path chosenPath(const FileDialogArguments& arguments) {
    const auto end = std::find(arguments.file.begin(), arguments.file.end(), L'\0');
    return std::filesystem::path(std::wstring(arguments.file.begin(), end));
}

MessageBoxArguments messageBoxArguments(std::string_view title, std::string_view text) {
    return {widen(title), widen(text), MB_ICONWARNING | MB_OK};
}

ShellOpenArguments shellOpenArguments(const std::filesystem::path& folder) {
    return {L"open", folder.wstring(), SW_SHOWNORMAL};
}

bool shellOpenSucceeded(HINSTANCE result) { return reinterpret_cast<std::intptr_t>(result) > 32; }

} // namespace zorvane::win32
