#include "editor/platform_ui.h"
#include "editor/x11/platform_ui_linux.h"
#include "host/plug_frame.h"
#include "host/run_loop.h"

#include "support/fake_tools.h"
#include "support/scoped_env.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zorvane {
namespace {

using test::FakeTool;
using test::ScriptedDialogs;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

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

// The host side of the run loop, plus a timer of the host's own that counts how often
// it runs: the meters that must not stop while a dialog is open.
struct CountingTimer final : Steinberg::Linux::ITimerHandler {
    void PLUGIN_API onTimer() override { ++calls; }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void**) override {
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    int calls = 0;
};

bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Every test runs with a PATH that holds only its own fake tools, a display that no
// X server can answer, and scripted windows of our own.
class LinuxPlatformUiTest : public ::testing::Test {
protected:
    LinuxPlatformUiTest() {
        env.set("PATH", tools.path().string());
        env.set("DISPLAY", test::kUnreachableDisplay);
        env.unset("WAYLAND_DISPLAY");
    }

    FileDialogRequest saveRequest(std::string proposed, fs::path folder = "/home/u/presets") const {
        FileDialogRequest r;
        r.mode = FileDialogMode::Save;
        r.title = "Save Zorvane preset - choose a name";
        r.proposedName = std::move(proposed);
        r.folder = std::move(folder);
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

    // Without a run loop every answer is there when the call returns.
    FileDialogResult dialog(const FileDialogRequest& request) {
        std::optional<FileDialogResult> result;
        ui->fileDialog(request, [&](FileDialogResult r) { result = std::move(r); });
        EXPECT_TRUE(result.has_value()) << "no answer before the call returned";
        return result.value_or(FileDialogResult::failed("no answer"));
    }
    std::optional<bool> openFolder(const fs::path& folder) {
        std::optional<bool> opened;
        ui->openFolder(folder, [&](bool ok) { opened = ok; });
        return opened;
    }

    // Runs the host's loop (timers by the clock, readable descriptors) until `done`.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            runLoop.dispatchEvents();
            runLoop.tick(5);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    void attachToRunLoop() {
        ui->viewAttached(&frame);
        ASSERT_EQ(runLoop.registerTimer(&meter, 10), Steinberg::kResultOk);
    }
    void TearDown() override { runLoop.unregisterTimer(&meter); }

    test::TempDir tools;
    test::TempDir scratch;
    test::ScopedEnv env;
    std::shared_ptr<ScriptedDialogs::State> windows = std::make_shared<ScriptedDialogs::State>();
    host::ManualRunLoop runLoop;
    host::RecordingPlugFrame frame{&runLoop};
    CountingTimer meter;
    std::unique_ptr<PlatformUi> ui = makeLinuxPlatformUi(std::make_unique<ScriptedDialogs>(windows));
};

TEST_F(LinuxPlatformUiTest, ZenitySaveDialogGetsTheWholeRequestAsSeparateArguments) {
    FakeTool zenity(tools.path(), "zenity", "/home/u/presets/Acid.zorvpreset\n", 0);
    const auto result = dialog(saveRequest("06  Init - Dry.zorvpreset"));
    EXPECT_EQ(result.status, FileDialogResult::Status::Chosen);
    EXPECT_EQ(result.path, fs::path("/home/u/presets/Acid.zorvpreset"));
    EXPECT_THAT(zenity.arguments(),
                ElementsAre("--file-selection", "--title=Save Zorvane preset - choose a name",
                            "--filename=/home/u/presets/06  Init - Dry.zorvpreset", "--save", "--confirm-overwrite",
                            "--file-filter=Zorvane presets (*.zorvpreset) | *.zorvpreset"));
}

TEST_F(LinuxPlatformUiTest, ZenityLoadDialogStartsInsideTheFolder) {
    FakeTool zenity(tools.path(), "zenity", "/elsewhere/x.zorvpreset\n", 0);
    const auto result = dialog(loadRequest());
    EXPECT_EQ(result.status, FileDialogResult::Status::Chosen);
    EXPECT_EQ(result.path, fs::path("/elsewhere/x.zorvpreset"));
    EXPECT_THAT(zenity.arguments(),
                ElementsAre("--file-selection", "--title=Load Zorvane preset", "--filename=/home/u/presets/",
                            "--file-filter=Zorvane presets (*.zorvpreset) | *.zorvpreset"));
}

TEST_F(LinuxPlatformUiTest, ShellCharactersInANameReachTheToolLiterally) {
    const auto marker = scratch.path() / "ran";
    const std::string hostile = "a'; touch " + marker.string() + "; '$(touch " + marker.string() + ")`touch " +
                                marker.string() + "`\"\n.zorvpreset";
    FakeTool zenity(tools.path(), "zenity", "", 1);
    dialog(saveRequest(hostile));
    ASSERT_TRUE(zenity.wasRun());
    EXPECT_FALSE(fs::exists(marker));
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
        const auto result = dialog(saveRequest("x.zorvpreset"));
        EXPECT_EQ(result.status, c.expected) << c.output << " exit " << c.exitCode;
        EXPECT_EQ(result.path, fs::path(c.path)) << c.output << " exit " << c.exitCode;
    }
    EXPECT_THAT(windows->opened, IsEmpty()); // no file existed: nothing to ask
}

TEST_F(LinuxPlatformUiTest, KdialogServesWhenZenityIsMissing) {
    FakeTool kdialog(tools.path(), "kdialog", "/home/u/presets/K.zorvpreset\n", 0);
    const auto result = dialog(saveRequest("K.zorvpreset"));
    EXPECT_EQ(result.status, FileDialogResult::Status::Chosen);
    EXPECT_EQ(result.path, fs::path("/home/u/presets/K.zorvpreset"));
    EXPECT_THAT(kdialog.arguments(),
                ElementsAre("--title", "Save Zorvane preset - choose a name", "--getsavefilename",
                            "/home/u/presets/K.zorvpreset", "*.zorvpreset|Zorvane presets (*.zorvpreset)"));

    dialog(loadRequest());
    EXPECT_THAT(kdialog.arguments(), ElementsAre("--title", "Load Zorvane preset", "--getopenfilename",
                                                 "/home/u/presets/", "*.zorvpreset|Zorvane presets (*.zorvpreset)"));
}

// The dialog tools' windows are attached to the host's top-level window, so that
// the window manager keeps them with it; with no such window nothing is added.
TEST_F(LinuxPlatformUiTest, DialogToolsAreAttachedToTheHostsWindow) {
    windows->hostWindow = 0x2a00017;
    const std::string id = std::to_string(0x2a00017);
    {
        FakeTool zenity(tools.path(), "zenity", "", 1);
        dialog(loadRequest());
        EXPECT_THAT(zenity.arguments(), ElementsAre("--attach=" + id, "--file-selection", "--title=Load Zorvane preset",
                                                    "--filename=/home/u/presets/",
                                                    "--file-filter=Zorvane presets (*.zorvpreset) | *.zorvpreset"));
        windows->answers = {std::nullopt}; // our window cannot be shown: the tool asks
        ui->messageBox("Zorvane - Presets", "text", {});
        EXPECT_THAT(zenity.arguments(), ElementsAre("--attach=" + id, "--warning", "--no-markup",
                                                    "--title=Zorvane - Presets", "--text=text"));
    }
    fs::remove(tools.path() / "zenity");
    FakeTool kdialog(tools.path(), "kdialog", "", 1);
    dialog(saveRequest("K.zorvpreset"));
    EXPECT_THAT(kdialog.arguments(),
                ElementsAre("--attach", id, "--title", "Save Zorvane preset - choose a name", "--getsavefilename",
                            "/home/u/presets/K.zorvpreset", "*.zorvpreset|Zorvane presets (*.zorvpreset)"));
    windows->answers = {std::nullopt};
    ui->messageBox("Zorvane - Presets", "text", {});
    EXPECT_THAT(kdialog.arguments(), ElementsAre("--attach", id, "--title", "Zorvane - Presets", "--sorry", "text"));

    windows->hostWindow = 0;
    dialog(loadRequest());
    EXPECT_THAT(kdialog.arguments(), ElementsAre("--title", "Load Zorvane preset", "--getopenfilename",
                                                 "/home/u/presets/", "*.zorvpreset|Zorvane presets (*.zorvpreset)"));
}

// A click on the view while a dialog is open brings that dialog forward: our own
// window, or the windows of the dialog tool's process.
TEST_F(LinuxPlatformUiTest, BringingForwardReachesWhatIsOpen) {
    attachToRunLoop();
    ui->bringForward(); // nothing open: nothing to do
    EXPECT_EQ(windows->raised, 0);
    EXPECT_THAT(windows->raisedProcesses, IsEmpty());

    windows->holdOpen = true;
    ui->messageBox("T", "text", {});
    ui->bringForward();
    EXPECT_EQ(windows->raised, 1);
    windows->released = true;
    ASSERT_TRUE(pumpUntil([&] { return !ui->busy(); }));

    FakeTool zenity(tools.path(), "zenity", "", 1, /*held=*/true);
    ui->fileDialog(loadRequest(), {});
    ASSERT_TRUE(zenity.waitUntilRun());
    ui->bringForward();
    EXPECT_THAT(windows->raisedProcesses, ElementsAre(*zenity.pid()));
    EXPECT_EQ(windows->raised, 1);
    zenity.release();
    ASSERT_TRUE(pumpUntil([&] { return !ui->busy(); }));
}

TEST_F(LinuxPlatformUiTest, WithoutADialogToolTheFailureSaysWhatToInstall) {
    const auto result = dialog(saveRequest("x.zorvpreset"));
    EXPECT_EQ(result.status, FileDialogResult::Status::Failed);
    EXPECT_THAT(result.message, HasSubstr("zenity"));
    EXPECT_THAT(result.message, HasSubstr("kdialog"));
}

TEST_F(LinuxPlatformUiTest, WithoutADisplayTheDialogFailsInsteadOfLookingCancelled) {
    // zenity without a display exits with its cancel code; we must not take that as a cancel.
    FakeTool zenity(tools.path(), "zenity", "", 1);
    env.unset("DISPLAY");
    const auto result = dialog(saveRequest("x.zorvpreset"));
    EXPECT_EQ(result.status, FileDialogResult::Status::Failed);
    EXPECT_FALSE(zenity.wasRun());
}

// The tool asked before replacing only the path it returned: a bare name that we
// complete to an existing preset is asked about in our own window.
TEST_F(LinuxPlatformUiTest, ABareNameOfAnExistingPresetIsReplacedOnlyAfterAYes) {
    const fs::path existing = scratch.path() / "Existing.zorvpreset";
    std::ofstream(existing) << "old";
    const std::string bare = (scratch.path() / "Existing").string() + "\n";
    const struct {
        const char* what;
        std::optional<int> answer; // the button pressed in our window
        bool available;            // false: our window cannot be shown, zenity asks
        int zenityQuestionExit;
        FileDialogResult::Status expected;
    } cases[] = {
        {"Replace", 0, true, 0, FileDialogResult::Status::Chosen},
        {"Cancel", 1, true, 0, FileDialogResult::Status::Cancelled},
        {"never shown, zenity says yes", std::nullopt, true, 0, FileDialogResult::Status::Chosen},
        {"never shown, zenity says no", std::nullopt, true, 1, FileDialogResult::Status::Cancelled},
        {"no window, zenity says yes", 0, false, 0, FileDialogResult::Status::Chosen},
        {"no window, zenity says no", 0, false, 1, FileDialogResult::Status::Cancelled},
    };
    for (const auto& c : cases) {
        windows->opened.clear();
        windows->answers = {c.answer};
        windows->available = c.available;
        FakeTool zenity(tools.path(), "zenity", {{bare, 0}, {"", c.zenityQuestionExit}});
        const auto result = dialog(saveRequest("Existing.zorvpreset", scratch.path()));
        EXPECT_EQ(result.status, c.expected) << c.what;
        if (c.expected == FileDialogResult::Status::Chosen) {
            EXPECT_EQ(result.path, existing) << c.what;
        }
        const bool askedInOurWindow = c.available;
        ASSERT_EQ(windows->opened.size(), askedInOurWindow ? 1u : 0u) << c.what;
        if (askedInOurWindow) {
            const auto& box = windows->opened[0];
            EXPECT_THAT(box.text, HasSubstr("Existing.zorvpreset")) << c.what;
            EXPECT_THAT(box.buttons, ElementsAre("Replace", "Cancel")) << c.what;
            EXPECT_EQ(box.focusedButton, 1u) << "Enter alone must not replace: " << c.what;
        }
        const bool zenityAsked = !c.available || !c.answer;
        EXPECT_EQ(zenity.calls(), zenityAsked ? 2 : 1) << c.what;
        if (zenityAsked) {
            EXPECT_EQ(zenity.arguments()[0], "--question") << c.what;
            EXPECT_THAT(zenity.arguments(), ::testing::Contains("--ok-label=Replace")) << c.what;
        }
    }
    // Asked about nothing: the tool's own path (it confirmed that one), or a
    // completed name that does not exist yet.
    windows->opened.clear();
    for (const std::string& answer : {existing.string(), (scratch.path() / "New").string()}) {
        FakeTool zenity(tools.path(), "zenity", answer + "\n", 0);
        EXPECT_EQ(dialog(saveRequest("x.zorvpreset", scratch.path())).status, FileDialogResult::Status::Chosen);
    }
    EXPECT_THAT(windows->opened, IsEmpty());
    std::ifstream in(existing);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "old"); // choosing a path writes nothing
}

TEST_F(LinuxPlatformUiTest, OpenFolderRunsXdgOpenWithThePathAndReportsItsFailure) {
    {
        FakeTool opener(tools.path(), "xdg-open", "", 0);
        EXPECT_EQ(openFolder("/home/u/My Presets; rm -rf ~"), true);
        EXPECT_THAT(opener.arguments(), ElementsAre("/home/u/My Presets; rm -rf ~"));
    }
    {
        FakeTool opener(tools.path(), "xdg-open", "", 4);
        EXPECT_EQ(openFolder("/home/u/presets"), false);
        EXPECT_TRUE(opener.wasRun());
    }
    // Without xdg-open.
    fs::remove(tools.path() / "xdg-open");
    EXPECT_EQ(openFolder("/home/u/presets"), false);
}

TEST_F(LinuxPlatformUiTest, MessagesShowInOurWindowOrElseThroughTheTool) {
    const std::string text = "Cannot open <b>this</b> preset file.";
    bool closed = false;
    ui->messageBox("Zorvane - Presets", text, [&] { closed = true; });
    EXPECT_TRUE(closed);
    ASSERT_EQ(windows->opened.size(), 1u);
    EXPECT_EQ(windows->opened[0].title, "Zorvane - Presets");
    EXPECT_EQ(windows->opened[0].text, text);
    EXPECT_THAT(windows->opened[0].buttons, ElementsAre("OK"));

    // Where our window cannot be shown (never mapped, or no X display), zenity shows
    // the text as plain text, and the flow still goes on.
    for (const bool available : {true, false}) {
        windows->answers = {std::nullopt};
        windows->available = available;
        FakeTool zenity(tools.path(), "zenity", "", 0);
        closed = false;
        ui->messageBox("Zorvane - Presets", text, [&] { closed = true; });
        EXPECT_TRUE(closed) << available;
        EXPECT_THAT(zenity.arguments(),
                    ElementsAre("--warning", "--no-markup", "--title=Zorvane - Presets", "--text=" + text))
            << available;
    }
}

TEST_F(LinuxPlatformUiTest, MenusOpenInOurWindowAndWithoutOneAreCancelled) {
    const std::vector<MenuItem> items{MenuItem::command(7, "Seven"), MenuItem::command(8, "Eight")};
    std::vector<int> chosen;
    windows->answers = {8};
    ui->popupMenu(items, {12, 34}, [&](int id) { chosen.push_back(id); });
    ASSERT_EQ(windows->opened.size(), 1u);
    EXPECT_TRUE(windows->opened[0].menu);
    EXPECT_EQ(windows->opened[0].anchor.x, 12);
    EXPECT_EQ(windows->opened[0].anchor.y, 34);
    windows->available = false;
    ui->popupMenu(items, {0, 0}, [&](int id) { chosen.push_back(id); });
    EXPECT_THAT(chosen, ElementsAre(8, 0));
}

// With the host's run loop, every dialog is followed from there: the call returns at
// once, the host's own timers keep coming while the dialog is open, and the answer
// arrives once it has closed.
TEST_F(LinuxPlatformUiTest, WithARunLoopTheHostKeepsRunningWhileADialogIsOpen) {
    attachToRunLoop();
    const fs::path chosenPath = scratch.path() / "Later.zorvpreset";
    FakeTool zenity(tools.path(), "zenity", chosenPath.string() + "\n", 0, /*held=*/true);
    FakeTool opener(tools.path(), "xdg-open", "", 4, /*held=*/true);
    struct Case {
        const char* what;
        std::function<void(std::function<void(std::string)>)> open;
        std::function<void()> close;
        const char* answer;
    };
    const Case cases[] = {
        {"file dialog",
         [&](auto answered) {
             ui->fileDialog(saveRequest("Later.zorvpreset", scratch.path()),
                            [answered](FileDialogResult r) { answered(r.path.string()); });
         },
         [&] { zenity.release(); }, chosenPath.c_str()},
        {"message box", [&](auto answered) { ui->messageBox("T", "text", [answered] { answered("closed"); }); },
         [&] { windows->released = true; }, "closed"},
        {"menu",
         [&](auto answered) {
             ui->popupMenu({MenuItem::command(5, "Five")}, {0, 0},
                           [answered](int id) { answered(std::to_string(id)); });
         },
         [&] { windows->released = true; }, "5"},
        {"folder", [&](auto answered) { ui->openFolder("/x", [answered](bool ok) { answered(ok ? "yes" : "no"); }); },
         [&] { opener.release(); }, "no"},
    };
    for (const Case& c : cases) {
        windows->holdOpen = true;
        windows->released = false;
        windows->answers = {5};
        std::optional<std::string> answer;
        c.open([&](std::string a) { answer = std::move(a); });
        EXPECT_FALSE(answer) << c.what << ": answered before it was closed";
        EXPECT_TRUE(ui->busy()) << c.what;
        // 300 ms of the host's time, in steps of 5 ms: its 10 ms timer runs 30 times.
        const int before = meter.calls;
        for (int i = 0; i < 60; ++i) {
            runLoop.dispatchEvents();
            runLoop.tick(5);
        }
        EXPECT_FALSE(answer) << c.what << ": answered while still open";
        EXPECT_EQ(meter.calls - before, 30) << c.what << ": the host's timer stopped";
        c.close();
        EXPECT_TRUE(pumpUntil([&] { return answer.has_value(); })) << c.what;
        EXPECT_EQ(answer.value_or("none"), c.answer) << c.what;
        EXPECT_FALSE(ui->busy()) << c.what;
        // Nothing of ours is left in the host's loop, only its own timer.
        EXPECT_EQ(runLoop.timers().size(), 1u) << c.what;
        EXPECT_TRUE(runLoop.eventHandlers().empty()) << c.what;
    }
}

TEST_F(LinuxPlatformUiTest, RemovingTheViewEndsOpenDialogsWithoutAnAnswer) {
    attachToRunLoop();
    FakeTool zenity(tools.path(), "zenity", "/p/x.zorvpreset\n", 0, /*held=*/true);
    windows->holdOpen = true;
    int answers = 0;
    ui->fileDialog(saveRequest("x.zorvpreset"), [&](FileDialogResult) { ++answers; });
    ui->messageBox("T", "text", [&] { ++answers; });
    ASSERT_TRUE(zenity.waitUntilRun());
    const pid_t tool = *zenity.pid();
    EXPECT_EQ(windows->open, 1);

    ui->viewRemoved();
    EXPECT_FALSE(ui->busy());
    EXPECT_EQ(windows->open, 0);
    EXPECT_EQ(windows->removals, 1);
    EXPECT_TRUE(processGone(tool)) << "the dialog tool was left running or unreaped";
    EXPECT_EQ(runLoop.timers().size(), 1u);
    EXPECT_TRUE(runLoop.eventHandlers().empty());
    EXPECT_EQ(frame.referenceCount(), 0u);
    zenity.release();
    windows->released = true;
    runLoop.tick(500);
    EXPECT_EQ(answers, 0);
}

} // namespace
} // namespace zorvane
