// What the Windows binding hands to AppendMenuW, the common file dialogs, MessageBoxW
// and ShellExecuteW, checked as data: for the requests the editor's own flows make.
#include "editor/win32/win32_ui_arguments.h"

#include "editor/mouse_interaction.h"
#include "support/browser_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace zorvane {
namespace {

using namespace test;
using win32::MenuEntry;
namespace fs = std::filesystem;

TEST(Win32MenuEntries, FlagsIdsAndLiteralTexts) {
    const std::vector<MenuItem> items{
        MenuItem::command(201, "SAW UP"),
        MenuItem::command(202, "SAW DOWN", true),
        MenuItem::disabled("No presets yet - use SAVE AS..."),
        MenuItem::divider(),
        MenuItem::popup("USER PRESETS", {MenuItem::command(1000, "Bass & Lead"), MenuItem::command(1001, "&&")}),
        MenuItem::command(1002, "Gr\xc3\xb6\xc3\x9f"
                                "e & Klang"),
    };
    const std::vector<MenuEntry> e = win32::menuEntries(items);
    ASSERT_EQ(e.size(), items.size());
    const struct {
        UINT flags;
        UINT id;
        const wchar_t* text;
    } expected[] = {
        {MF_STRING, 201, L"SAW UP"},
        {MF_STRING | MF_CHECKED, 202, L"SAW DOWN"},
        {MF_STRING | MF_GRAYED, 0, L"No presets yet - use SAVE AS..."},
        {MF_SEPARATOR, 0, L""},
        {MF_STRING | MF_POPUP, 0, L"USER PRESETS"},
        {MF_STRING, 1002, L"Gr\u00f6\u00dfe && Klang"},
    };
    for (std::size_t i = 0; i < e.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i].flags, expected[i].flags);
        EXPECT_EQ(e[i].id, expected[i].id);
        EXPECT_EQ(e[i].text, expected[i].text);
    }
    ASSERT_EQ(e[4].submenu.size(), 2u);
    EXPECT_EQ(e[4].submenu[0].text, L"Bass && Lead"); // shown as "Bass & Lead", nothing underlined
    EXPECT_EQ(e[4].submenu[0].id, 1000u);
    EXPECT_EQ(e[4].submenu[1].text, L"&&&&");
    EXPECT_TRUE(e[3].submenu.empty());
}

using Win32BrowserArguments = BrowserTest;

// The preset menu the browser builds, as the Win32 menu receives it.
TEST_F(Win32BrowserArguments, PresetMenu) {
    writeUserPreset("Bass & Lead", 1);
    writeUserPreset("Zed", 2);
    browser().loadPresetFile(folder / "Bass & Lead.zorvpreset");
    browser().showPresetMenu();
    ASSERT_EQ(ui->menus.size(), 1u);
    const std::vector<MenuEntry> e = win32::menuEntries(ui->menus[0].items);
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].flags, UINT(MF_STRING | MF_POPUP));
    EXPECT_EQ(e[0].text, L"FACTORY PRESETS");
    ASSERT_EQ(e[0].submenu.size(), 24u);
    for (std::size_t i = 0; i < 24; ++i) {
        EXPECT_EQ(e[0].submenu[i].id, 100 + i);
        // A user preset is the reference: no factory item is checked.
        EXPECT_EQ(e[0].submenu[i].flags, UINT(MF_STRING)) << i;
    }
    EXPECT_EQ(e[0].submenu[5].text, L"06  Init / Dry");
    EXPECT_EQ(e[1].text, L"USER PRESETS");
    ASSERT_EQ(e[1].submenu.size(), 2u);
    EXPECT_EQ(e[1].submenu[0].text, L"Bass && Lead");
    EXPECT_EQ(e[1].submenu[0].flags, UINT(MF_STRING | MF_CHECKED));
    EXPECT_EQ(e[1].submenu[0].id, 1000u);
    EXPECT_EQ(e[1].submenu[1].flags, UINT(MF_STRING));
    EXPECT_EQ(e[2].flags, UINT(MF_SEPARATOR));
    const std::pair<UINT, const wchar_t*> commands[] = {
        {1, L"Save as..."}, {2, L"Load file..."}, {3, L"Open user preset folder"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(e[3 + i].id, commands[i].first);
        EXPECT_EQ(e[3 + i].text, commands[i].second);
        EXPECT_EQ(e[3 + i].flags, UINT(MF_STRING));
    }
}

TEST_F(Win32BrowserArguments, ListMenuOfASteppedParameterChecksTheCurrentEntry) {
    setValue(ParamId::Waveform, 1.0 / 3.0); // SAW DOWN
    editor->mouse().showListMenu(controlIndexOf(ParamId::Waveform));
    ASSERT_EQ(ui->menus.size(), 1u);
    const std::vector<MenuEntry> e = win32::menuEntries(ui->menus[0].items);
    ASSERT_EQ(e.size(), 4u);
    for (std::size_t i = 0; i < e.size(); ++i) {
        EXPECT_EQ(e[i].id, 200 + i);
        EXPECT_EQ(e[i].flags, i == 1 ? UINT(MF_STRING | MF_CHECKED) : UINT(MF_STRING)) << i;
    }
    EXPECT_EQ(e[1].text, L"SAW DOWN");
}

// The save and load dialogs the browser asks for, as OPENFILENAMEW fields.
TEST_F(Win32BrowserArguments, FileDialogs) {
    PresetData reference;
    reference.name = "My/Preset \xc3\xa9t\xc3\xa9";
    reference.values = controller->captureCurrentValues();
    controller->rememberSavedPreset(reference);
    browser().runPresetFileDialog(true);
    browser().runPresetFileDialog(false);
    ASSERT_EQ(ui->dialogs.size(), 2u);

    // The display name and the pattern, each closed by a zero, then the list's closing zero.
    static constexpr wchar_t kFilter[] = L"Zorvane presets (*.zorvpreset)\0*.zorvpreset\0\0";
    const std::wstring filter(kFilter, std::size(kFilter) - 1);
    const DWORD common = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    const struct {
        bool save;
        const wchar_t* title;
        const wchar_t* proposed;
        DWORD flags;
    } expected[] = {
        {true, L"Save Zorvane preset - choose a name", L"My-Preset \u00e9t\u00e9.zorvpreset",
         common | OFN_OVERWRITEPROMPT},
        {false, L"Load Zorvane preset", L"", common | OFN_FILEMUSTEXIST},
    };
    HWND owner = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234));
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].title);
        win32::FileDialogArguments a = win32::fileDialogArguments(ui->dialogs[i]);
        EXPECT_EQ(a.save, expected[i].save);
        EXPECT_EQ(a.flags, expected[i].flags);
        EXPECT_EQ(a.filter, filter);
        ASSERT_EQ(a.file.size(), 32768u);
        const std::wstring proposed = expected[i].proposed;
        EXPECT_EQ(std::wstring(a.file.data()), proposed);
        EXPECT_TRUE(std::all_of(a.file.begin() + static_cast<std::ptrdiff_t>(proposed.size()), a.file.end(),
                                [](wchar_t c) { return c == L'\0'; }));

        const OPENFILENAMEW ofn = win32::openFileName(a, owner);
        EXPECT_EQ(ofn.lStructSize, sizeof(OPENFILENAMEW));
        EXPECT_EQ(ofn.hwndOwner, owner);
        EXPECT_EQ(std::wstring(ofn.lpstrFilter, filter.size()), filter);
        EXPECT_EQ(ofn.nFilterIndex, 1u);
        EXPECT_EQ(ofn.lpstrFile, a.file.data());
        EXPECT_EQ(ofn.nMaxFile, 32768u);
        EXPECT_EQ(fs::path(ofn.lpstrInitialDir), folder);
        EXPECT_STREQ(ofn.lpstrTitle, expected[i].title);
        EXPECT_STREQ(ofn.lpstrDefExt, L"zorvpreset");
        EXPECT_EQ(ofn.Flags, expected[i].flags);
    }
}

TEST(Win32FileDialogArguments, TheChosenPathEndsAtTheFirstZero) {
    FileDialogRequest request;
    request.proposedName = "stale proposal that is longer";
    win32::FileDialogArguments a = win32::fileDialogArguments(request);
    const std::wstring chosen = L"C:\\Presets\\Line 2.zorvpreset";
    std::copy(chosen.begin(), chosen.end(), a.file.begin());
    a.file[chosen.size()] = L'\0';
    EXPECT_EQ(win32::chosenPath(a), fs::path(chosen));
    // No filter pattern: no filter list at all.
    EXPECT_TRUE(a.filter.empty());
    EXPECT_EQ(win32::openFileName(a, nullptr).lpstrFilter, nullptr);
}

TEST(Win32MessageBoxArguments, AWarningWithOneButton) {
    const auto a = win32::messageBoxArguments("Zorvane - Presets", "Please use the .zorvpreset file extension.");
    EXPECT_EQ(a.title, L"Zorvane - Presets");
    EXPECT_EQ(a.text, L"Please use the .zorvpreset file extension.");
    EXPECT_EQ(a.flags, UINT(MB_ICONWARNING | MB_OK));
    EXPECT_EQ(a.flags & MB_TYPEMASK, UINT(MB_OK));
}

TEST(Win32ShellOpen, OpensTheFolderAndReadsTheResultAsShellExecuteReportsIt) {
    const fs::path folder = L"C:\\Users\\Someone\\AppData\\Roaming\\Quenfield\\Zorvane\\Presets";
    const auto a = win32::shellOpenArguments(folder);
    EXPECT_EQ(a.verb, L"open");
    EXPECT_EQ(a.file, folder.wstring());
    EXPECT_EQ(a.show, SW_SHOWNORMAL);
    for (const std::intptr_t result : {0, 2, 5, 31, 32})
        EXPECT_FALSE(win32::shellOpenSucceeded(reinterpret_cast<HINSTANCE>(result))) << result;
    for (const std::intptr_t result : {33, 42})
        EXPECT_TRUE(win32::shellOpenSucceeded(reinterpret_cast<HINSTANCE>(result))) << result;
}

} // namespace
} // namespace zorvane
