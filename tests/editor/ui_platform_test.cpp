#include "editor/platform_ui.h"

#include "support/fake_tools.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zorvane {
namespace {

using test::FakeTool;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(MenuMnemonics, AmpersandsAreDoubledAndNothingElseChanges) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"Bass & Lead", "Bass && Lead"},
        {"&&", "&&&&"},
        {"&start", "&&start"},
        {"end&", "end&&"},
        {"01  Liquid Circuit", "01  Liquid Circuit"},
        {"Gr\xc3\xbc\xc3\x9f & \xe2\x82\xac", "Gr\xc3\xbc\xc3\x9f && \xe2\x82\xac"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapeMenuMnemonics(c.in), c.out) << c.in;
}

// Every test runs with a PATH that holds only its own fake tools and a display set.
class LinuxPlatformUiTest : public ::testing::Test {
protected:
    LinuxPlatformUiTest() {
        env.set("PATH", tools.path().string());
        env.set("DISPLAY", ":77");
        env.unset("WAYLAND_DISPLAY");
    }

    FileDialogRequest saveRequest(std::string proposed) const {
        FileDialogRequest r;
        r.mode = FileDialogMode::Save;
        r.title = "Save Zorvane preset - choose a name";
        r.proposedName = std::move(proposed);
        r.folder = "/home/u/presets";
        r.filterName = "Zorvane presets (*.zorvpreset)";
        r.filterPattern = "*.zorvpreset";
        r.defaultExtension = "zorvpreset";
        return r;
    }
    FileDialogRequest loadRequest() const {
        FileDialogRequest r = saveRequest("");
        r.mode = FileDialogMode::Load;
        r.title = "Load Zorvane preset";
        return r;
    }

    test::TempDir tools;
    test::TempDir scratch;
    test::ScopedEnv env;
    std::unique_ptr<PlatformUi> ui = makePlatformUi();
};

TEST_F(LinuxPlatformUiTest, ZenitySaveDialogGetsTheWholeRequestAsSeparateArguments) {
    FakeTool zenity(tools.path(), "zenity", "/home/u/presets/Acid.zorvpreset\n", 0);
    const auto result = ui->fileDialog(saveRequest("06  Init - Dry.zorvpreset"));
    EXPECT_EQ(result.status, FileDialogResult::Status::Chosen);
    EXPECT_EQ(result.path, std::filesystem::path("/home/u/presets/Acid.zorvpreset"));
    EXPECT_THAT(zenity.arguments(),
                ElementsAre("--file-selection", "--title=Save Zorvane preset - choose a name",
                            "--filename=/home/u/presets/06  Init - Dry.zorvpreset", "--save", "--confirm-overwrite",
                            "--file-filter=Zorvane presets (*.zorvpreset) | *.zorvpreset"));
}

TEST_F(LinuxPlatformUiTest, ZenityLoadDialogStartsInsideTheFolder) {
    FakeTool zenity(tools.path(), "zenity", "/elsewhere/x.zorvpreset\n", 0);
    const auto result = ui->fileDialog(loadRequest());
    EXPECT_EQ(result.status, FileDialogResult::Status::Chosen);
    EXPECT_EQ(result.path, std::filesystem::path("/elsewhere/x.zorvpreset"));
    EXPECT_THAT(zenity.arguments(),
                ElementsAre("--file-selection", "--title=Load Zorvane preset", "--filename=/home/u/presets/",
                            "--file-filter=Zorvane presets (*.zorvpreset) | *.zorvpreset"));
}

TEST_F(LinuxPlatformUiTest, ShellCharactersInANameReachTheToolLiterally) {
    const auto marker = scratch.path() / "ran";
    const std::string hostile = "a'; touch " + marker.string() + "; '$(touch " + marker.string() + ")`touch " +
                                marker.string() + "`\"\n.zorvpreset";
    FakeTool zenity(tools.path(), "zenity", "", 1);
    ui->fileDialog(saveRequest(hostile));
    ASSERT_TRUE(zenity.wasRun());
    EXPECT_FALSE(std::filesystem::exists(marker));
    const auto args = zenity.arguments();
    ASSERT_GE(args.size(), 3u);
    EXPECT_EQ(args[2], "--filename=/home/u/presets/" + hostile);
}

TEST_F(LinuxPlatformUiTest, ExitCodesAndOutputMapToTheThreeOutcomes) {
    const struct {
        const char* output;
        int exitCode;
        FileDialogResult::Status expected;
        const char* path;
    } cases[] = {
        {"/p/Name.zorvpreset\n", 0, FileDialogResult::Status::Chosen, "/p/Name.zorvpreset"},
        {"/p/No Newline.zorvpreset", 0, FileDialogResult::Status::Chosen, "/p/No Newline.zorvpreset"},
        // The save dialog adds the default extension to a bare name, like the
        // reference platform's dialog; another extension is left for the caller to refuse.
        {"/p/Bare\n", 0, FileDialogResult::Status::Chosen, "/p/Bare.zorvpreset"},
        {"/p/Other.txt\n", 0, FileDialogResult::Status::Chosen, "/p/Other.txt"},
        {"", 1, FileDialogResult::Status::Cancelled, ""},
        {"", 0, FileDialogResult::Status::Cancelled, ""},
        {"", 5, FileDialogResult::Status::Failed, ""},
        {"", 255, FileDialogResult::Status::Failed, ""},
    };
    for (const auto& c : cases) {
        FakeTool zenity(tools.path(), "zenity", c.output, c.exitCode);
        const auto result = ui->fileDialog(saveRequest("x.zorvpreset"));
        EXPECT_EQ(result.status, c.expected) << c.output << " exit " << c.exitCode;
        EXPECT_EQ(result.path, std::filesystem::path(c.path)) << c.output << " exit " << c.exitCode;
    }
}

TEST_F(LinuxPlatformUiTest, KdialogServesWhenZenityIsMissing) {
    FakeTool kdialog(tools.path(), "kdialog", "/home/u/presets/K.zorvpreset\n", 0);
    const auto result = ui->fileDialog(saveRequest("K.zorvpreset"));
    EXPECT_EQ(result.status, FileDialogResult::Status::Chosen);
    EXPECT_EQ(result.path, std::filesystem::path("/home/u/presets/K.zorvpreset"));
    EXPECT_THAT(kdialog.arguments(),
                ElementsAre("--title", "Save Zorvane preset - choose a name", "--getsavefilename",
                            "/home/u/presets/K.zorvpreset", "*.zorvpreset|Zorvane presets (*.zorvpreset)"));

    ui->fileDialog(loadRequest());
    EXPECT_THAT(kdialog.arguments(), ElementsAre("--title", "Load Zorvane preset", "--getopenfilename",
                                                 "/home/u/presets/", "*.zorvpreset|Zorvane presets (*.zorvpreset)"));
}

TEST_F(LinuxPlatformUiTest, WithoutADialogToolTheFailureSaysWhatToInstall) {
    const auto result = ui->fileDialog(saveRequest("x.zorvpreset"));
    EXPECT_EQ(result.status, FileDialogResult::Status::Failed);
    EXPECT_THAT(result.message, ::testing::HasSubstr("zenity"));
    EXPECT_THAT(result.message, ::testing::HasSubstr("kdialog"));
}

TEST_F(LinuxPlatformUiTest, WithoutADisplayTheDialogFailsInsteadOfLookingCancelled) {
    // zenity without a display exits with its cancel code; we must not take that as a cancel.
    FakeTool zenity(tools.path(), "zenity", "", 1);
    env.unset("DISPLAY");
    const auto result = ui->fileDialog(saveRequest("x.zorvpreset"));
    EXPECT_EQ(result.status, FileDialogResult::Status::Failed);
    EXPECT_FALSE(zenity.wasRun());
}

TEST_F(LinuxPlatformUiTest, OpenFolderRunsXdgOpenWithThePathAndReportsItsFailure) {
    {
        FakeTool opener(tools.path(), "xdg-open", "", 0);
        EXPECT_TRUE(ui->openFolder("/home/u/My Presets; rm -rf ~"));
        EXPECT_THAT(opener.arguments(), ElementsAre("/home/u/My Presets; rm -rf ~"));
    }
    {
        FakeTool opener(tools.path(), "xdg-open", "", 4);
        EXPECT_FALSE(ui->openFolder("/home/u/presets"));
        EXPECT_TRUE(opener.wasRun());
    }
}

TEST_F(LinuxPlatformUiTest, OpenFolderWithoutXdgOpenFails) { EXPECT_FALSE(ui->openFolder("/home/u/presets")); }

TEST_F(LinuxPlatformUiTest, MessageBoxShowsPlainTextWarning) {
    FakeTool zenity(tools.path(), "zenity", "", 0);
    ui->messageBox("Zorvane - Presets", "Cannot open <b>this</b> preset file.");
    EXPECT_THAT(zenity.arguments(), ElementsAre("--warning", "--no-markup", "--title=Zorvane - Presets",
                                                "--text=Cannot open <b>this</b> preset file."));
}

} // namespace
} // namespace zorvane
