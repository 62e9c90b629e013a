// The Windows binding of PlatformUi: what it hands to the menu, dialog, message box
// and shell calls, how it reads their answers, and the preset flows on top of it.
// Most cases stand in for the modal calls; the last ones run the real ones under
// Wine, with a script acting inside their modal loops.
#include "editor/win32/platform_ui_win32.h"

#include "editor/win32/win32_owner.h"
#include "presets/preset_file.h"
#include "support/browser_fixture.h"
#include "support/win32_test_windows.h"

#include "pluginterfaces/base/smartpointer.h"

#include <dlgs.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorvane {
namespace {

using namespace test;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

// Stands in for the modal calls: remembers what each was given and answers from the
// test's settings. `during` runs inside every call, as the host might while one is open.
struct StandIns {
    struct MenuCall {
        HMENU menu;
        POINT screen;
        HWND owner;
        std::vector<SeenMenuItem> items;
    };
    struct DialogCall {
        bool save;
        HWND owner;
        std::wstring title, filter, initialFolder, defaultExtension, proposed;
        DWORD maxFile, flags;
    };
    struct BoxCall {
        HWND owner;
        std::wstring text, title;
        UINT flags;
    };
    struct ShellCall {
        HWND owner;
        std::wstring verb, file;
        bool noParameters, noFolder;
        int show;
    };

    int menuAnswer = 0;
    BOOL dialogChooses = FALSE;
    std::wstring chosenFile;
    DWORD extendedError = 0;
    std::intptr_t shellAnswer = 42;
    std::function<void()> during;

    std::vector<MenuCall> menus;
    std::vector<DialogCall> dialogs;
    std::vector<BoxCall> boxes;
    std::vector<ShellCall> shells;

    win32::UiCalls calls() {
        win32::UiCalls c;
        c.trackPopupMenu = [this](HMENU menu, POINT screen, HWND owner) {
            menus.push_back({menu, screen, owner, readMenu(menu)});
            if (during) during();
            return menuAnswer;
        };
        const auto dialog = [this](bool save, OPENFILENAMEW* ofn) {
            std::wstring filter;
            for (const wchar_t* p = ofn->lpstrFilter; p && (p[0] || p[1]); ++p)
                filter.push_back(*p);
            if (ofn->lpstrFilter) filter += std::wstring(2, L'\0');
            dialogs.push_back({save, ofn->hwndOwner, ofn->lpstrTitle, filter,
                               ofn->lpstrInitialDir ? ofn->lpstrInitialDir : L"",
                               ofn->lpstrDefExt ? ofn->lpstrDefExt : L"", ofn->lpstrFile, ofn->nMaxFile, ofn->Flags});
            if (during) during();
            if (dialogChooses) {
                std::fill(ofn->lpstrFile, ofn->lpstrFile + ofn->nMaxFile, L'\0');
                std::copy(chosenFile.begin(), chosenFile.end(), ofn->lpstrFile);
            }
            return dialogChooses;
        };
        c.getSaveFileName = [dialog](OPENFILENAMEW* ofn) { return dialog(true, ofn); };
        c.getOpenFileName = [dialog](OPENFILENAMEW* ofn) { return dialog(false, ofn); };
        c.commDlgExtendedError = [this] { return dialogChooses ? 0 : extendedError; };
        c.messageBox = [this](HWND owner, LPCWSTR text, LPCWSTR title, UINT flags) {
            boxes.push_back({owner, text, title, flags});
            if (during) during();
            return IDOK;
        };
        c.shellExecute = [this](HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT show) {
            shells.push_back({owner, verb, file, parameters == nullptr, folder == nullptr, show});
            if (during) during();
            return reinterpret_cast<HINSTANCE>(shellAnswer);
        };
        return c;
    }
};

class Win32PlatformUiTest : public ::testing::Test {
protected:
    HostWindow owner;
    StandIns standIns;
    std::unique_ptr<PlatformUi> ui = win32::makeWin32PlatformUi(standIns.calls());
};

TEST_F(Win32PlatformUiTest, MenuIsBuiltAnchoredOwnedAnsweredAndDestroyed) {
    const std::vector<MenuItem> items{
        MenuItem::command(201, "SAW UP"),
        MenuItem::command(202, "SAW & DOWN", true),
        MenuItem::disabled("No presets yet - use SAVE AS..."),
        MenuItem::divider(),
        MenuItem::popup("MORE", {MenuItem::command(300, "Deeper")}),
    };
    standIns.menuAnswer = 202;
    std::optional<int> chosen;
    {
        const win32::OwnerScope scope(owner.hwnd());
        ui->popupMenu(items, ClientPoint{597, 90}, [&](int id) { chosen = id; });
    }
    EXPECT_EQ(chosen, 202);
    ASSERT_EQ(standIns.menus.size(), 1u);
    const StandIns::MenuCall& call = standIns.menus[0];
    EXPECT_EQ(call.owner, owner.hwnd());
    POINT expected{597, 90};
    ::ClientToScreen(owner.hwnd(), &expected);
    EXPECT_EQ(call.screen.x, expected.x);
    EXPECT_EQ(call.screen.y, expected.y);
    EXPECT_FALSE(::IsMenu(call.menu)) << "the menu outlived its answer";

    ASSERT_EQ(call.items.size(), 5u);
    const struct {
        UINT type, state, id;
        const wchar_t* text;
    } seen[] = {
        {MFT_STRING, 0, 201, L"SAW UP"},
        {MFT_STRING, MFS_CHECKED, 202, L"SAW && DOWN"},
        {MFT_STRING, MF_GRAYED, 0, L"No presets yet - use SAVE AS..."},
        {MFT_SEPARATOR, 0, 0, L""},
        {MFT_STRING, 0, 0, L"MORE"},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(call.items[i].type & MFT_SEPARATOR, seen[i].type & MFT_SEPARATOR);
        // Separators count as disabled in the system's own state.
        if (!(seen[i].type & MFT_SEPARATOR)) {
            EXPECT_EQ(call.items[i].state & (MFS_CHECKED | MF_GRAYED), seen[i].state);
        }
        if (call.items[i].submenu.empty()) {
            EXPECT_EQ(call.items[i].id, seen[i].id);
        }
        EXPECT_EQ(call.items[i].text, seen[i].text);
    }
    ASSERT_EQ(call.items[4].submenu.size(), 1u);
    EXPECT_EQ(call.items[4].submenu[0].id, 300u);
    EXPECT_EQ(call.items[4].submenu[0].text, L"Deeper");
}

TEST_F(Win32PlatformUiTest, AMenuWithoutAnOwnerWindowIsCancelled) {
    std::optional<int> chosen;
    ui->popupMenu({MenuItem::command(201, "x")}, {}, [&](int id) { chosen = id; });
    EXPECT_EQ(chosen, 0);
    EXPECT_TRUE(standIns.menus.empty());
}

TEST_F(Win32PlatformUiTest, FileDialogAnswersBecomeChosenCancelledOrFailed) {
    const struct {
        const char* what;
        FileDialogMode mode;
        BOOL chooses;
        DWORD error;
        FileDialogResult::Status status;
    } cases[] = {
        {"saved", FileDialogMode::Save, TRUE, 0, FileDialogResult::Status::Chosen},
        {"loaded", FileDialogMode::Load, TRUE, 0, FileDialogResult::Status::Chosen},
        {"cancelled", FileDialogMode::Load, FALSE, 0, FileDialogResult::Status::Cancelled},
        {"buffer too small", FileDialogMode::Save, FALSE, FNERR_BUFFERTOOSMALL, FileDialogResult::Status::Failed},
        {"dialog not made", FileDialogMode::Load, FALSE, CDERR_INITIALIZATION, FileDialogResult::Status::Failed},
    };
    const std::wstring chosenFile = L"C:\\Presets\\Night \u00e9t\u00e9.zorvpreset";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        standIns.dialogs.clear();
        standIns.dialogChooses = c.chooses;
        standIns.extendedError = c.error;
        standIns.chosenFile = chosenFile;
        FileDialogRequest request;
        request.mode = c.mode;
        request.title = "Title";
        request.proposedName = c.mode == FileDialogMode::Save ? "Proposed.zorvpreset" : "";
        request.folder = L"C:\\Presets";
        request.filterName = "Zorvane presets (*.zorvpreset)";
        request.filterPattern = "*.zorvpreset";
        request.defaultExtension = "zorvpreset";
        std::optional<FileDialogResult> result;
        {
            const win32::OwnerScope scope(owner.hwnd());
            ui->fileDialog(request, [&](FileDialogResult r) { result = std::move(r); });
        }
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->status, c.status);
        if (c.status == FileDialogResult::Status::Chosen) {
            EXPECT_EQ(result->path, fs::path(chosenFile));
        }
        ASSERT_EQ(standIns.dialogs.size(), 1u);
        const StandIns::DialogCall& d = standIns.dialogs[0];
        EXPECT_EQ(d.save, c.mode == FileDialogMode::Save);
        EXPECT_EQ(d.owner, owner.hwnd());
        EXPECT_EQ(d.title, L"Title");
        EXPECT_EQ(d.proposed, c.mode == FileDialogMode::Save ? L"Proposed.zorvpreset" : L"");
        EXPECT_EQ(d.initialFolder, L"C:\\Presets");
        EXPECT_EQ(d.defaultExtension, L"zorvpreset");
        EXPECT_EQ(d.maxFile, 32768u);
        EXPECT_EQ(d.flags & (OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST),
                  DWORD(c.mode == FileDialogMode::Save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST));
    }
}

TEST_F(Win32PlatformUiTest, MessageBoxAndShellOpenGetTheirArgumentsAndAnswers) {
    int closed = 0;
    std::vector<bool> opened;
    {
        const win32::OwnerScope scope(owner.hwnd());
        ui->messageBox("Zorvane - Presets", "Cannot locate your Windows user folder.", [&] { ++closed; });
        ui->openFolder(L"C:\\Presets", [&](bool ok) { opened.push_back(ok); });
        standIns.shellAnswer = 2; // ERROR_FILE_NOT_FOUND
        ui->openFolder(L"C:\\Presets", [&](bool ok) { opened.push_back(ok); });
    }
    EXPECT_EQ(closed, 1);
    ASSERT_EQ(standIns.boxes.size(), 1u);
    EXPECT_EQ(standIns.boxes[0].owner, owner.hwnd());
    EXPECT_EQ(standIns.boxes[0].title, L"Zorvane - Presets");
    EXPECT_EQ(standIns.boxes[0].text, L"Cannot locate your Windows user folder.");
    EXPECT_EQ(standIns.boxes[0].flags, UINT(MB_ICONWARNING | MB_OK));

    EXPECT_EQ(opened, (std::vector<bool>{true, false}));
    ASSERT_EQ(standIns.shells.size(), 2u);
    const StandIns::ShellCall& s = standIns.shells[0];
    EXPECT_EQ(s.owner, owner.hwnd());
    EXPECT_EQ(s.verb, L"open");
    EXPECT_EQ(s.file, L"C:\\Presets");
    EXPECT_TRUE(s.noParameters);
    EXPECT_TRUE(s.noFolder);
    EXPECT_EQ(s.show, SW_SHOWNORMAL);
}

// Dialogs, message boxes and the shell's windows are owned by the host's top-level
// window around the view, however deep the view sits; the menu by the view's window,
// which receives the menu's messages.
TEST_F(Win32PlatformUiTest, DialogsAreOwnedByTheHostsTopLevelWindowAndMenusByTheView) {
    const ChildWindow hostPanel(owner.hwnd());
    const ChildWindow view(hostPanel.hwnd());
    {
        const win32::OwnerScope scope(view.hwnd());
        ui->popupMenu({MenuItem::command(201, "x")}, {}, {});
        ui->messageBox("Zorvane - Presets", "text", {});
        ui->fileDialog(FileDialogRequest{}, {});
        ui->openFolder(L"C:\\Presets", {});
    }
    ASSERT_EQ(standIns.menus.size(), 1u);
    EXPECT_EQ(standIns.menus[0].owner, view.hwnd());
    ASSERT_EQ(standIns.boxes.size(), 1u);
    EXPECT_EQ(standIns.boxes[0].owner, owner.hwnd());
    ASSERT_EQ(standIns.dialogs.size(), 1u);
    EXPECT_EQ(standIns.dialogs[0].owner, owner.hwnd());
    ASSERT_EQ(standIns.shells.size(), 1u);
    EXPECT_EQ(standIns.shells[0].owner, owner.hwnd());
}

TEST_F(Win32PlatformUiTest, WhileACallIsOpenTheViewTakesNoInputAndARemovedViewGetsNoAnswer) {
    std::vector<bool> busyDuring;
    int answers = 0;
    standIns.during = [&] { busyDuring.push_back(ui->busy()); };
    const win32::OwnerScope scope(owner.hwnd());
    ui->popupMenu({MenuItem::command(201, "x")}, {}, [&](int) { ++answers; });
    EXPECT_FALSE(ui->busy());
    EXPECT_EQ(answers, 1);

    // The host removes the view while each call is open: nothing answers.
    standIns.during = [&] {
        busyDuring.push_back(ui->busy());
        ui->viewRemoved();
    };
    standIns.menuAnswer = 201;
    ui->popupMenu({MenuItem::command(201, "x")}, {}, [&](int) { ++answers; });
    ui->messageBox("t", "m", [&] { ++answers; });
    ui->fileDialog(FileDialogRequest{}, [&](FileDialogResult) { ++answers; });
    ui->openFolder(L"C:\\", [&](bool) { ++answers; });
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(ui->busy());
    EXPECT_EQ(busyDuring, std::vector<bool>(5, true));
    EXPECT_FALSE(::IsMenu(standIns.menus.back().menu));

    // The view (and its binding) goes altogether while a call is open.
    standIns.during = [&] { ui.reset(); };
    PlatformUi* raw = ui.get();
    raw->messageBox("t", "m", [&] { ++answers; });
    EXPECT_EQ(ui, nullptr);
    EXPECT_EQ(answers, 1);
}

// The preset flows on the Win32 binding: the same results as on every platform.
class Win32BrowserFlows : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        win32Editor = Steinberg::owned(new Editor(controller, win32::makeWin32PlatformUi(standIns.calls())));
        ASSERT_EQ(win32Editor->attached(&parentWindow, Editor::kPlatformType), Steinberg::kResultOk);
    }
    void TearDown() override { win32Editor->removed(); }

    std::vector<std::wstring> boxTexts() const {
        std::vector<std::wstring> texts;
        for (const auto& b : standIns.boxes) {
            EXPECT_EQ(b.title, L"Zorvane - Presets");
            EXPECT_EQ(b.flags, UINT(MB_ICONWARNING));
            EXPECT_EQ(b.owner, owner.hwnd());
            texts.push_back(b.text);
        }
        return texts;
    }
    PresetBrowser& flows() { return win32Editor->browser(); }

    HostWindow owner;
    StandIns standIns;
    Steinberg::IPtr<Editor> win32Editor;
};

TEST_F(Win32BrowserFlows, SaveAsLoadAndTheirRefusals) {
    const win32::OwnerScope scope(owner.hwnd());
    setValue(ParamId::Cutoff, 0.3141);
    standIns.dialogChooses = TRUE;
    standIns.chosenFile = (folder / L"Night & Day.zorvpreset").wstring();
    flows().runPresetFileDialog(true);
    EXPECT_TRUE(standIns.boxes.empty());
    EXPECT_EQ(controller->referencePreset().name, "Night & Day");
    PresetData onDisk;
    std::string message;
    ASSERT_TRUE(readPresetFile(folder / L"Night & Day.zorvpreset", onDisk, message)) << message;
    EXPECT_NEAR(onDisk.values[ParamId::Cutoff], 0.3141, 1e-12);
    ASSERT_EQ(standIns.dialogs.size(), 1u);
    EXPECT_EQ(standIns.dialogs[0].proposed, L"My Acid Preset.zorvpreset");
    EXPECT_EQ(fs::path(standIns.dialogs[0].initialFolder), folder);

    // Loaded back after a change: the sound comes from the file.
    setValue(ParamId::Cutoff, 0.9);
    flows().runPresetFileDialog(false);
    EXPECT_NEAR(value(ParamId::Cutoff), 0.3141, 1e-12);
    EXPECT_EQ(shown(), "Night & Day");

    standIns.chosenFile = (folder / L"notes.txt").wstring();
    flows().runPresetFileDialog(true);
    EXPECT_FALSE(fs::exists(folder / L"notes.txt"));

    standIns.dialogChooses = FALSE;
    standIns.extendedError = 0;
    flows().runPresetFileDialog(false); // cancelled: nothing to say
    standIns.extendedError = FNERR_INVALIDFILENAME;
    flows().runPresetFileDialog(true);
    EXPECT_THAT(boxTexts(),
                ElementsAre(L"Please use the .zorvpreset file extension.", L"The file dialog could not be opened."));
}

TEST_F(Win32BrowserFlows, FolderOpensInExplorerOrTheFailureIsShown) {
    const win32::OwnerScope scope(owner.hwnd());
    flows().openPresetFolder();
    ASSERT_EQ(standIns.shells.size(), 1u);
    EXPECT_EQ(fs::path(standIns.shells[0].file), folder);
    EXPECT_TRUE(standIns.boxes.empty());
    standIns.shellAnswer = 31; // SE_ERR_NOASSOC
    flows().openPresetFolder();
    EXPECT_THAT(boxTexts(), ElementsAre(L"Cannot open the preset folder in Explorer."));
}

TEST_F(Win32BrowserFlows, TheChosenMenuItemRunsItsFlow) {
    const win32::OwnerScope scope(owner.hwnd());
    writeUserPreset("Bass & Lead", 3);
    standIns.menuAnswer = 1000;
    flows().showPresetMenu();
    EXPECT_EQ(shown(), "Bass & Lead");
    standIns.menuAnswer = 100 + 5;
    flows().showPresetMenu();
    EXPECT_EQ(shown(), "06  Init / Dry");
    ASSERT_EQ(standIns.menus.size(), 2u);
    // The second menu, as the system holds it: the loaded preset was checked in the first.
    ASSERT_EQ(standIns.menus[0].items.size(), 6u);
    ASSERT_EQ(standIns.menus[0].items[1].submenu.size(), 1u);
    EXPECT_EQ(standIns.menus[0].items[1].submenu[0].text, L"Bass && Lead");
    EXPECT_EQ(standIns.menus[1].items[1].submenu[0].state & MFS_CHECKED, UINT(MFS_CHECKED));
    EXPECT_EQ(standIns.menus[1].items[0].submenu[5].state & MFS_CHECKED, 0u);
    standIns.menuAnswer = 0; // dismissed
    log.clear();
    flows().showPresetMenu();
    EXPECT_FALSE(anyValueEdit());
}

// The real calls, under Wine's null display driver, closed by a script.
class Win32ModalCalls : public ::testing::Test {
protected:
    HostWindow owner;
    std::unique_ptr<PlatformUi> ui = win32::makeWin32PlatformUi(win32::UiCalls::system());
    win32::OwnerScope scope{owner.hwnd()};
};

TEST_F(Win32ModalCalls, PopupMenuReturnsTheItemChosenWithTheKeyboard) {
    std::vector<SeenMenuItem> shown;
    ModalScript script([&] {
        const auto menus = threadWindows(L"#32768");
        if (menus.empty()) return false;
        // The menu on screen, as the system holds it.
        shown = readMenu(reinterpret_cast<HMENU>(::SendMessageW(menus[0], MN_GETHMENU, 0, 0)));
        for (WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN})
            ::PostMessageW(owner.hwnd(), WM_KEYDOWN, key, 0);
        return true;
    });
    std::optional<int> chosen;
    ui->popupMenu(
        {MenuItem::command(201, "One"), MenuItem::command(202, "Two & Three", true), MenuItem::command(203, "Four")},
        {10, 10}, [&](int id) { chosen = id; });
    EXPECT_FALSE(script.gaveUp());
    EXPECT_EQ(chosen, 202);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].text, L"Two && Three");
    EXPECT_EQ(shown[1].state & MFS_CHECKED, UINT(MFS_CHECKED));
}

TEST_F(Win32ModalCalls, MessageBoxShowsTheTextUnderItsTitleUntilClosed) {
    std::wstring title, text;
    ModalScript script([&] {
        const auto boxes = threadWindows(L"#32770");
        if (boxes.empty()) return false;
        title = windowText(boxes[0]);
        wchar_t body[256] = {};
        ::GetDlgItemTextW(boxes[0], 0xffff, body, 256); // the box's static text
        text = body;
        ::PostMessageW(boxes[0], WM_COMMAND, IDOK, 0);
        return true;
    });
    int closed = 0;
    ui->messageBox("Zorvane - Presets", "Cannot open the preset folder in Explorer.", [&] { ++closed; });
    EXPECT_FALSE(script.gaveUp());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(title, L"Zorvane - Presets");
    EXPECT_EQ(text, L"Cannot open the preset folder in Explorer.");
}

// The real calls, opened from the view's window deep inside the host's: the host's
// window owns them and is disabled while they are open, as under any modal dialog.
TEST(Win32ModalOwner, TheHostsWindowOwnsTheMessageBoxAndTheFileDialog) {
    HostWindow host;
    const ChildWindow hostPanel(host.hwnd());
    const ChildWindow view(hostPanel.hwnd());
    std::unique_ptr<PlatformUi> ui = win32::makeWin32PlatformUi(win32::UiCalls::system());
    const win32::OwnerScope scope(view.hwnd());

    struct Seen {
        HWND owner = nullptr;
        BOOL hostEnabled = TRUE;
    };
    const auto closeWhenSeen = [&](Seen& seen, const wchar_t* title) {
        return [&seen, title] {
            for (HWND dialog : threadWindows(L"#32770")) {
                if (windowText(dialog) != title) continue;
                seen.owner = ::GetWindow(dialog, GW_OWNER);
                seen.hostEnabled = ::IsWindowEnabled(seen.owner);
                ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                return true;
            }
            return false;
        };
    };

    Seen box;
    {
        ModalScript script(closeWhenSeen(box, L"Zorvane - Presets"));
        ui->messageBox("Zorvane - Presets", "Cannot open the preset folder in Explorer.", {});
        EXPECT_FALSE(script.gaveUp());
    }
    EXPECT_EQ(box.owner, host.hwnd());
    EXPECT_FALSE(box.hostEnabled);

    Seen dialog;
    FileDialogRequest request;
    request.mode = FileDialogMode::Load;
    request.title = "Load Zorvane preset";
    {
        ModalScript script(closeWhenSeen(dialog, L"Load Zorvane preset"));
        ui->fileDialog(request, {});
        EXPECT_FALSE(script.gaveUp());
    }
    EXPECT_EQ(dialog.owner, host.hwnd());
    EXPECT_FALSE(dialog.hostEnabled);
    EXPECT_TRUE(::IsWindowEnabled(host.hwnd()));
}

TEST_F(Win32ModalCalls, SaveDialogCompletesATypedNameInTheProposedFolderAndLoadCanBeCancelled) {
    TempDir dir;
    FileDialogRequest request;
    request.mode = FileDialogMode::Save;
    request.title = "Save Zorvane preset - choose a name";
    request.proposedName = "Proposed.zorvpreset";
    request.folder = dir.path();
    request.filterName = "Zorvane presets (*.zorvpreset)";
    request.filterPattern = "*.zorvpreset";
    request.defaultExtension = "zorvpreset";

    std::wstring title, proposed;
    ModalScript typeAName([&] {
        for (HWND dialog : threadWindows(L"#32770")) {
            if (windowText(dialog) != L"Save Zorvane preset - choose a name") continue;
            // The file name box: an edit field, or the combo box holding one.
            HWND name = ::GetDlgItem(dialog, edt1);
            if (name == nullptr) name = ::GetDlgItem(dialog, cmb13);
            if (name == nullptr) return false;
            title = windowText(dialog);
            proposed = windowText(name);
            ::SetWindowTextW(name, L"Typed Name");
            ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        }
        return false;
    });
    std::optional<FileDialogResult> saved;
    ui->fileDialog(request, [&](FileDialogResult r) { saved = std::move(r); });
    EXPECT_FALSE(typeAName.gaveUp());
    EXPECT_EQ(proposed, L"Proposed.zorvpreset");
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->status, FileDialogResult::Status::Chosen);
    // The dialog adds the default extension to a bare name, in the folder it opened.
    EXPECT_EQ(saved->path, dir.path() / L"Typed Name.zorvpreset");

    request.mode = FileDialogMode::Load;
    request.title = "Load Zorvane preset";
    request.proposedName.clear();
    ModalScript cancel([&] {
        for (HWND dialog : threadWindows(L"#32770")) {
            if (windowText(dialog) != L"Load Zorvane preset") continue;
            ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return true;
        }
        return false;
    });
    std::optional<FileDialogResult> loaded;
    ui->fileDialog(request, [&](FileDialogResult r) { loaded = std::move(r); });
    EXPECT_FALSE(cancel.gaveUp());
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->status, FileDialogResult::Status::Cancelled);
}

} // namespace
} // namespace zorvane
