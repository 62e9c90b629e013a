#include "editor/preset_browser.h"
#include "params/param_specs.h"
#include "presets/factory_bank.h"
#include "presets/preset_storage.h"
#include "support/browser_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zorvane {
namespace {

using namespace test;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

TEST_F(BrowserTest, ArrowsRingThroughTheFactoryBankWhenThereAreNoUserPresets) {
    const struct {
        int start;
        int direction;
        const char* expected;
    } cases[] = {
        {23, +1, "01  Liquid Circuit"},
        {0, -1, "24  SPACE BASS Orbit"},
        {0, +1, "02  Warehouse Teeth"},
        {14, -1, "14  Three-Quarter Riot"},
    };
    for (const auto& c : cases) {
        controller->selectFactoryPreset(c.start);
        browser().stepPreset(c.direction);
        EXPECT_EQ(shown(), c.expected) << c.start << " " << c.direction;
        EXPECT_TRUE(controller->referencePreset().name.empty());
    }
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(BrowserTest, ArrowsContinueFromTheFactoryBankIntoTheSortedUserPresets) {
    writeUserPreset("b", 1);
    writeUserPreset("A", 2);
    writeUserPreset("c", 3);

    controller->selectFactoryPreset(23);
    browser().stepPreset(+1);
    EXPECT_EQ(shown(), "A");
    EXPECT_NEAR(value(ParamId::Cutoff), userSound(2)[ParamId::Cutoff], 1e-12);
    browser().stepPreset(+1);
    EXPECT_EQ(shown(), "b");
    browser().stepPreset(+1);
    EXPECT_EQ(shown(), "c");
    browser().stepPreset(+1);
    EXPECT_EQ(shown(), "01  Liquid Circuit");
    browser().stepPreset(-1);
    EXPECT_EQ(shown(), "c");
    browser().stepPreset(-1);
    browser().stepPreset(-1);
    EXPECT_EQ(shown(), "A");
    browser().stepPreset(-1);
    EXPECT_EQ(shown(), "24  SPACE BASS Orbit");
}

// A user preset that cannot be loaded is stepped over with one message, so that
// neither arrow gets stuck in front of it.
TEST_F(BrowserTest, ArrowsStepOverADamagedUserPresetWithOneMessage) {
    const fs::path bad = folder / "0bad.zorvpreset";
    std::ofstream(bad, std::ios::binary) << "ZRVPREST and then nothing a reader accepts";
    PresetData ignored;
    std::string unreadable;
    ASSERT_FALSE(readPresetFile(bad, ignored, unreadable));
    const fs::path a = writeUserPreset("A", 1);

    const struct {
        const char* what;
        bool fromA; // else from the last factory preset
        int direction;
        const char* expected;
    } cases[] = {
        {"< from A", true, -1, "24  SPACE BASS Orbit"},
        {"> from the last factory preset", false, +1, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fromA) {
            browser().loadPresetFile(a);
            ASSERT_EQ(shown(), "A");
        } else {
            controller->selectFactoryPreset(23);
        }
        ui->messages.clear();
        browser().stepPreset(c.direction);
        EXPECT_EQ(shown(), c.expected);
        EXPECT_THAT(messageTexts(), ElementsAre(unreadable));
        // And on round the ring, past the damaged preset again.
        ui->messages.clear();
        browser().stepPreset(-c.direction);
        EXPECT_EQ(shown(), c.fromA ? "A" : "24  SPACE BASS Orbit");
        EXPECT_THAT(messageTexts(), ElementsAre(unreadable));
    }

    // Two in a row, one unreadable and one the controller refuses (a name of blanks):
    // still one step, and one message, the first one met.
    writeUserPreset("   ", 2);
    browser().loadPresetFile(a);
    ui->messages.clear();
    browser().stepPreset(-1);
    EXPECT_EQ(shown(), "24  SPACE BASS Orbit");
    EXPECT_THAT(messageTexts(), ElementsAre(unreadable));
    ui->messages.clear();
    browser().stepPreset(+1);
    EXPECT_EQ(shown(), "A");
    EXPECT_THAT(messageTexts(), ElementsAre("Invalid preset name or settings. The current sound was kept."));
}

TEST_F(BrowserTest, ArrowsStartOverWhenTheSoundIsNowhereInTheRing) {
    const fs::path a = writeUserPreset("A", 1);
    writeUserPreset("B", 2);
    enum class Setup { Custom, DeletedReference, RenamedReference };
    for (Setup setup : {Setup::Custom, Setup::DeletedReference, Setup::RenamedReference}) {
        for (int direction : {-1, +1}) {
            controller->selectFactoryPreset(4);
            switch (setup) {
            case Setup::Custom:
                setValue(ParamId::Cutoff, 0.123);
                ASSERT_EQ(shown(), "CUSTOM / MODIFIED");
                break;
            case Setup::DeletedReference:
            case Setup::RenamedReference:
                browser().loadPresetFile(a);
                ASSERT_EQ(shown(), "A");
                if (setup == Setup::DeletedReference)
                    fs::remove(a);
                else
                    fs::rename(a, folder / "Z.zorvpreset");
                break;
            }
            browser().stepPreset(direction);
            EXPECT_EQ(shown(), "01  Liquid Circuit") << static_cast<int>(setup) << " " << direction;
            EXPECT_TRUE(controller->referencePreset().name.empty());
            if (fs::exists(folder / "Z.zorvpreset"))
                fs::rename(folder / "Z.zorvpreset", a);
            else if (!fs::exists(a))
                writeUserPreset("A", 1);
        }
    }
}

TEST_F(BrowserTest, MenuListsBothBanksAndTheFileActions) {
    ASSERT_EQ(editor->setContentScaleFactor(1.25f), Steinberg::kResultOk);
    controller->selectFactoryPreset(5);
    browser().showPresetMenu();
    ASSERT_EQ(ui->menus.size(), 1u);
    const auto& menu = ui->menus[0];
    // Just under the left end of the preset field: (478, 72) scaled and truncated.
    EXPECT_EQ(menu.anchor.x, 597);
    EXPECT_EQ(menu.anchor.y, 90);

    ASSERT_EQ(menu.items.size(), 6u);
    EXPECT_EQ(menu.items[0].text, "FACTORY PRESETS");
    EXPECT_EQ(menu.items[1].text, "USER PRESETS");
    EXPECT_TRUE(menu.items[2].separator);
    EXPECT_EQ(menu.items[3].text, "Save as...");
    EXPECT_EQ(menu.items[3].id, 1);
    EXPECT_EQ(menu.items[4].text, "Load file...");
    EXPECT_EQ(menu.items[4].id, 2);
    EXPECT_EQ(menu.items[5].text, "Open user preset folder");
    EXPECT_EQ(menu.items[5].id, 3);

    const auto& factory = menu.items[0].submenu;
    ASSERT_EQ(factory.size(), 24u);
    for (std::size_t i = 0; i < factory.size(); ++i) {
        EXPECT_EQ(factory[i].id, 100 + static_cast<int>(i));
        EXPECT_EQ(factory[i].text, factoryPresetBank()[i].name);
        EXPECT_EQ(factory[i].checked, i == 5) << i;
    }
    const auto& user = menu.items[1].submenu;
    ASSERT_EQ(user.size(), 1u);
    EXPECT_EQ(user[0].text, "No presets yet - use SAVE AS...");
    EXPECT_EQ(user[0].id, 0);
    EXPECT_TRUE(user[0].greyed);
}

TEST_F(BrowserTest, FactoryCheckMarkOnlyWithoutAUserReferenceAndWithMatchingValues) {
    // A user preset whose values are exactly the first factory preset's.
    PresetData same;
    same.name = "Twin";
    same.values = factoryPresetBank()[0].values;
    std::string message;
    ASSERT_TRUE(savePresetFile(folder / "Twin.zorvpreset", same, message)) << message;

    const auto checkedFactory = [&] {
        const auto& items = ui->menus.back().items[0].submenu;
        return std::count_if(items.begin(), items.end(), [](const MenuItem& i) { return i.checked; });
    };
    browser().showPresetMenu();
    EXPECT_EQ(checkedFactory(), 1);
    EXPECT_TRUE(ui->menus.back().items[0].submenu[0].checked);

    browser().loadPresetFile(folder / "Twin.zorvpreset");
    browser().showPresetMenu();
    EXPECT_EQ(checkedFactory(), 0);
    EXPECT_TRUE(ui->menus.back().items[1].submenu[0].checked);

    controller->selectFactoryPreset(0);
    setValue(ParamId::Cutoff, value(ParamId::Cutoff) + 2e-5);
    browser().showPresetMenu();
    EXPECT_EQ(checkedFactory(), 0);
    setValue(ParamId::Cutoff, value(ParamId::Cutoff) - 2e-5 + 5e-6);
    browser().showPresetMenu();
    EXPECT_EQ(checkedFactory(), 1);
}

TEST_F(BrowserTest, AmpersandNamesAreShownLiterallyAndLoadUnderTheirName) {
    writeUserPreset("Bass & Lead", 1, "Something else");
    ui->menuChooser = choose({"USER PRESETS", "Bass & Lead"});
    browser().showPresetMenu();
    const MenuItem* item = findMenuItem(ui->menus[0].items, {"USER PRESETS", "Bass & Lead"});
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->id, 1000);
    EXPECT_FALSE(item->checked);
    EXPECT_EQ(shown(), "Bass & Lead");
    EXPECT_EQ(editor->paintModel().presetCaption, PresetCaption::User);

    ui->menuChooser = nullptr;
    browser().showPresetMenu();
    EXPECT_TRUE(findMenuItem(ui->menus[1].items, {"USER PRESETS", "Bass & Lead"})->checked);
}

TEST_F(BrowserTest, MenuCommandsRunTheirFlowsAndCancelChangesNothing) {
    writeUserPreset("Only", 4);
    const int before = window.invalidations;
    log.clear();
    ui->menuAnswers = {0, 1, 2, 3, 1001, 99, 124, 107};
    for (int i = 0; i < 8; ++i)
        browser().showPresetMenu();
    ASSERT_EQ(ui->dialogs.size(), 2u);
    EXPECT_EQ(ui->dialogs[0].mode, FileDialogMode::Save);
    EXPECT_EQ(ui->dialogs[1].mode, FileDialogMode::Load);
    ASSERT_EQ(ui->openedFolders.size(), 1u);
    EXPECT_EQ(ui->openedFolders[0], folder);
    // Only the last answer (factory preset 8) changed the sound: one grouped edit.
    EXPECT_EQ(shown(), "08  Concrete Riot");
    EXPECT_EQ(std::count(log.begin(), log.end(), groupStart()), 1);
    EXPECT_EQ(window.invalidations, before + 8);
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(BrowserTest, SaveDialogProposesANameFileSystemsAccept) {
    const struct {
        const char* what;
        std::function<void()> setup;
        const char* proposed;
    } cases[] = {
        {"factory match", [&] { controller->selectFactoryPreset(5); }, "06  Init - Dry.zorvpreset"},
        {"custom sound", [&] { setValue(ParamId::Cutoff, 0.0123); }, "My Acid Preset.zorvpreset"},
        {"user reference",
         [&] {
             PresetData p;
             p.name = "My/Preset";
             p.values = controller->captureCurrentValues();
             controller->rememberSavedPreset(p);
         },
         "My-Preset.zorvpreset"},
    };
    for (const auto& c : cases) {
        c.setup();
        browser().runPresetFileDialog(true);
        ASSERT_FALSE(ui->dialogs.empty());
        EXPECT_EQ(ui->dialogs.back().proposedName, c.proposed) << c.what;
    }
    const FileDialogRequest& r = ui->dialogs.back();
    EXPECT_EQ(r.mode, FileDialogMode::Save);
    EXPECT_EQ(r.title, "Save Zorvane preset - choose a name");
    EXPECT_EQ(r.folder, folder);
    EXPECT_EQ(r.filterName, "Zorvane presets (*.zorvpreset)");
    EXPECT_EQ(r.filterPattern, "*.zorvpreset");
    EXPECT_EQ(r.defaultExtension, "zorvpreset");

    browser().runPresetFileDialog(false);
    EXPECT_EQ(ui->dialogs.back().mode, FileDialogMode::Load);
    EXPECT_EQ(ui->dialogs.back().title, "Load Zorvane preset");
    EXPECT_EQ(ui->dialogs.back().proposedName, "");
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(BrowserTest, SaveAsMakesTheFileTheReferenceAndLaterEditsMarkIt) {
    setValue(ParamId::Cutoff, 0.3141);
    const fs::path target = folder / "Night Drive.zorvpreset";
    ui->dialogAnswers.push_back(FileDialogResult::chosen(target));
    log.clear();
    browser().runPresetFileDialog(true);
    EXPECT_TRUE(ui->messages.empty());

    PresetData onDisk;
    std::string message;
    ASSERT_TRUE(readPresetFile(target, onDisk, message)) << message;
    EXPECT_EQ(onDisk.name, "Night Drive");
    EXPECT_NEAR(onDisk.values[ParamId::Cutoff], 0.3141, 1e-12);
    EXPECT_EQ(shown(), "Night Drive");
    EXPECT_EQ(editor->paintModel().presetCaption, PresetCaption::User);
    EXPECT_THAT(log, ElementsAre(EditEvent{EditEvent::Kind::Dirty})); // saving edits no parameter

    const auto c = centre(ParamId::Resonance);
    editor->onMouseWheel(c.x, c.y, 120, false);
    EXPECT_EQ(shown(), "Night Drive *");
    EXPECT_EQ(editor->paintModel().presetCaption, PresetCaption::UserModified);
}

TEST_F(BrowserTest, PathsWithoutThePresetExtensionAreRefused) {
    for (bool save : {true, false}) {
        for (const char* name : {"x.txt", "x.zorvpreset.bak", "x"}) {
            ui->messages.clear();
            ui->dialogAnswers.push_back(FileDialogResult::chosen(folder / name));
            browser().runPresetFileDialog(save);
            EXPECT_THAT(messageTexts(), ElementsAre("Please use the .zorvpreset file extension.")) << name;
            EXPECT_FALSE(fs::exists(folder / name)) << name;
        }
    }
    EXPECT_TRUE(controller->referencePreset().name.empty());
    // The extension is compared without regard to ASCII case.
    ui->messages.clear();
    ui->dialogAnswers.push_back(FileDialogResult::chosen(folder / "Loud.ZORVPRESET"));
    browser().runPresetFileDialog(true);
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_TRUE(fs::exists(folder / "Loud.ZORVPRESET"));
    EXPECT_EQ(shown(), "Loud");
}

TEST_F(BrowserTest, LoadingNamesThePresetAfterItsFile) {
    const fs::path renamed = writeUserPreset("Line 2", 7, "Old Name");
    ui->dialogAnswers.push_back(FileDialogResult::chosen(renamed));
    log.clear();
    browser().runPresetFileDialog(false);
    EXPECT_EQ(shown(), "Line 2");
    EXPECT_EQ(controller->referencePreset().name, "Line 2");
    EXPECT_NEAR(value(ParamId::Cutoff), userSound(7)[ParamId::Cutoff], 1e-12);
    EXPECT_EQ(log.front(), groupStart());
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(BrowserTest, DialogFailureAndCancel) {
    log.clear();
    ui->dialogAnswers.push_back(FileDialogResult::cancelled());
    ui->dialogAnswers.push_back(FileDialogResult::failed());
    ui->dialogAnswers.push_back(FileDialogResult::failed("No file dialog is available."));
    for (int i = 0; i < 3; ++i)
        browser().runPresetFileDialog(i != 1);
    EXPECT_THAT(messageTexts(), ElementsAre("The file dialog could not be opened.", "No file dialog is available."));
    EXPECT_TRUE(log.empty());
}

TEST_F(BrowserTest, PresetsTheControllerRefusesKeepTheCurrentSound) {
    // A file name of blanks only is no valid preset name.
    const fs::path blanks = writeUserPreset("   ", 2);
    controller->selectFactoryPreset(3);
    log.clear();
    browser().loadPresetFile(blanks);
    EXPECT_THAT(messageTexts(), ElementsAre("Invalid preset name or settings. The current sound was kept."));
    EXPECT_FALSE(anyValueEdit());
    EXPECT_EQ(shown(), "04  Deep Current");
}

TEST_F(BrowserTest, UnreadableFilesShowTheReadersMessage) {
    const fs::path junk = folder / "Junk.zorvpreset";
    std::ofstream(junk, std::ios::binary) << "definitely not a preset";
    PresetData ignored;
    std::string expected;
    ASSERT_FALSE(readPresetFile(junk, ignored, expected));

    ui->menuChooser = choose({"USER PRESETS", "Junk"});
    log.clear();
    browser().showPresetMenu();
    EXPECT_THAT(messageTexts(), ElementsAre(expected));
    EXPECT_FALSE(anyValueEdit());
    EXPECT_TRUE(controller->referencePreset().name.empty());
}

TEST_F(BrowserTest, FolderIsOpenedOrTheFailureExplained) {
    browser().openPresetFolder();
    ASSERT_EQ(ui->openedFolders.size(), 1u);
    EXPECT_EQ(ui->openedFolders[0], folder);
    EXPECT_TRUE(ui->messages.empty());
    ui->openFolderSucceeds = false;
    browser().openPresetFolder();
#if defined(_WIN32)
    EXPECT_THAT(messageTexts(), ElementsAre("Cannot open the preset folder in Explorer."));
#else
    EXPECT_THAT(messageTexts(), ElementsAre("Cannot open the preset folder in the file manager."));
#endif
}

TEST_F(BrowserTest, WithoutAPresetFolderEveryFlowStopsAfterOneMessage) {
    // A data home that is a file: the preset folder cannot be created under it.
    const fs::path blocker = dataHome.path() / "blocker";
    std::ofstream(blocker) << "x";
    useDataFolder(blocker);
    std::string folderMessage;
    fs::path unused;
    ASSERT_FALSE(userPresetFolder(unused, folderMessage));

    log.clear();
    browser().runPresetFileDialog(true);
    browser().runPresetFileDialog(false);
    browser().openPresetFolder();
    EXPECT_THAT(messageTexts(), ElementsAre(folderMessage, folderMessage, folderMessage));
    EXPECT_TRUE(ui->dialogs.empty());
    EXPECT_TRUE(ui->openedFolders.empty());

    // The menu still opens, with the factory bank and the placeholder.
    ui->messages.clear();
    browser().showPresetMenu();
    EXPECT_THAT(messageTexts(), ElementsAre(folderMessage));
    ASSERT_EQ(ui->menus.size(), 1u);
    EXPECT_EQ(ui->menus[0].items[1].submenu[0].text, "No presets yet - use SAVE AS...");

    // The arrows still walk the factory bank.
    controller->selectFactoryPreset(23);
    browser().stepPreset(+1);
    EXPECT_EQ(shown(), "01  Liquid Circuit");
}

// A platform that answers later (from the host's run loop): each flow goes on from
// the answer, and until it has ended the view takes no input.
TEST_F(BrowserTest, FlowsGoOnFromLateAnswersAndTheViewWaitsForThem) {
    const fs::path junk = folder / "Junk.zorvpreset";
    std::ofstream(junk, std::ios::binary) << "not a preset";
    setValue(ParamId::Resonance, 0.5);
    ui->holdAnswers = true;
    ui->dialogAnswers.push_back(FileDialogResult::chosen(junk));

    const Rect load = kTopButtons[1].box; // LOAD...
    click(device(load.x + 5, load.y + 5));
    ASSERT_EQ(ui->dialogs.size(), 1u);
    ASSERT_TRUE(ui->busy());
    log.clear();
    // Input while the dialog is open goes nowhere: no edit, no new flow, no page
    // change; each press brings the dialog forward instead.
    const auto knob = centre(ParamId::Resonance);
    editor->onMouseWheel(knob.x, knob.y, 120, false);
    EXPECT_EQ(ui->broughtForward, 0);
    click(knob);
    click(device(load.x + 5, load.y + 5));
    selectPage(EditorPage::CrushDistPage);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(ui->dialogs.size(), 1u);
    EXPECT_EQ(editor->paintModel().currentPage, static_cast<std::int32_t>(EditorPage::SpatializerPage));
    EXPECT_EQ(ui->broughtForward, 3);

    // The chosen file is unreadable: the flow goes on to its message, and ends only
    // once that has been closed.
    ASSERT_TRUE(ui->answerHeld());
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_TRUE(ui->busy());
    ASSERT_TRUE(ui->answerHeld());
    EXPECT_FALSE(ui->busy());
    EXPECT_FALSE(anyValueEdit());
    editor->onMouseWheel(knob.x, knob.y, 120, false);
    EXPECT_TRUE(anyValueEdit());
}

TEST_F(BrowserTest, RemovingTheViewDropsTheFlowThatWaitsForAnAnswer) {
    ui->holdAnswers = true;
    const fs::path target = folder / "Never.zorvpreset";
    ui->dialogAnswers.push_back(FileDialogResult::chosen(target));
    browser().runPresetFileDialog(true);
    ASSERT_TRUE(ui->busy());
    log.clear();
    ASSERT_EQ(editor->removed(), Steinberg::kResultOk);
    EXPECT_EQ(ui->removals, 1);
    EXPECT_FALSE(ui->answerHeld()); // nothing left that could still answer
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(controller->referencePreset().name.empty());
    EXPECT_THAT(log, ElementsAre(windowGone()));
}

} // namespace
} // namespace zorvane
