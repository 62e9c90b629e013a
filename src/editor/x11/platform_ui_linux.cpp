#include "editor/x11/platform_ui_linux.h"

#include "editor/x11/run_loop_hook.h"
#include "editor/x11/tool_process.h"
#include "editor/x11/x11_dialogs.h"

#include "pluginterfaces/gui/iplugview.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace zorvane {
namespace {

using namespace Steinberg;

constexpr const char* kNoDialogToolMessage =
    "No file dialog is available. Install zenity or kdialog to save and load presets.";
constexpr const char* kNoDisplayMessage = "The file dialog could not be opened.";
constexpr const char* kReplaceButton = "Replace";
constexpr const char* kCancelButton = "Cancel";

// How long we wait to learn whether the file manager launcher failed. A launcher
// still running after this is taken as having succeeded.
constexpr auto kLauncherVerdict = std::chrono::milliseconds(3000);
// How often the run loop looks at what we follow (a tool's end is seen no later).
constexpr unsigned kServiceIntervalMs = 20;
// Without a run loop: the longest single wait for something to happen.
constexpr int kBlockingWaitMs = 100;

bool haveDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

std::filesystem::path withDefaultExtension(std::filesystem::path path, const std::string& extension) {
    if (!extension.empty() && !path.filename().empty() && !path.filename().has_extension()) path += "." + extension;
    return path;
}

// Any directory entry counts, a dangling link too: saving would replace it.
bool entryExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

template <class F, class... Args> void answer(const F& done, Args&&... args) {
    if (done) done(std::forward<Args>(args)...);
}

// The arguments that attach a dialog tool's window to the host's (`host` 0: none).
std::vector<std::string> attachArguments(bool zenity, unsigned long host) {
    if (host == 0) return {};
    if (zenity) return {"--attach=" + std::to_string(host)};
    return {"--attach", std::to_string(host)};
}

// What a click on the view does to the dialog it waits for.
void bringForward(OwnDialog& dialog, OwnDialogs*) { dialog.raise(); }
void bringForward(ToolProcess& tool, OwnDialogs* own) {
    if (own != nullptr) own->raiseWindowsOf(tool.pid());
}
void bringForward(DetachedLaunch&, OwnDialogs*) {} // a file manager is no dialog

// Two kinds of question: a warning to acknowledge, and whether to replace a file.
enum class Question { Warning, Replace };

class LinuxPlatformUi final : public PlatformUi {
public:
    explicit LinuxPlatformUi(std::unique_ptr<OwnDialogs> ownDialogs) : own_(std::move(ownDialogs)) {}
    ~LinuxPlatformUi() override { viewRemoved(); }
    LinuxPlatformUi(const LinuxPlatformUi&) = delete;
    LinuxPlatformUi& operator=(const LinuxPlatformUi&) = delete;

    void popupMenu(const std::vector<MenuItem>& items, ClientPoint anchor, MenuDone done) override {
        std::unique_ptr<OwnDialog> menu = own_ ? own_->openMenu(items, anchor) : nullptr;
        // Without a window of our own no item can be chosen: a cancelled menu.
        if (!menu) {
            answer(done, 0);
            return;
        }
        follow(std::move(menu), [done = std::move(done)](OwnDialog& m) { answer(done, m.answer().value_or(0)); });
    }

    void messageBox(std::string_view title, std::string_view text, MessageDone done) override {
        ask(Question::Warning, std::string(title), std::string(text), [done = std::move(done)](bool) { answer(done); });
    }

    void fileDialog(const FileDialogRequest& request, DialogDone done) override {
        const auto zenity = findExecutable("zenity");
        const auto kdialog = zenity ? std::nullopt : findExecutable("kdialog");
        if (!zenity && !kdialog) {
            answer(done, FileDialogResult::failed(kNoDialogToolMessage));
            return;
        }
        if (!haveDisplay()) {
            answer(done, FileDialogResult::failed(kNoDisplayMessage));
            return;
        }

        const bool save = request.mode == FileDialogMode::Save;
        // A trailing separator makes both tools open the folder rather than select it.
        const std::string start =
            save ? (request.folder / request.proposedName).string() : (request.folder / "").string();
        std::vector<std::string> args{zenity ? *zenity : *kdialog};
        const auto attach = attachArguments(zenity.has_value(), hostWindow());
        args.insert(args.end(), attach.begin(), attach.end());
        if (zenity) {
            args.insert(args.end(), {"--file-selection", "--title=" + request.title, "--filename=" + start});
            if (save) {
                args.push_back("--save");
                args.push_back("--confirm-overwrite");
            }
            if (!request.filterPattern.empty())
                args.push_back("--file-filter=" + request.filterName + " | " + request.filterPattern);
        } else {
            args.insert(args.end(),
                        {"--title", request.title, save ? "--getsavefilename" : "--getopenfilename", start});
            if (!request.filterPattern.empty()) args.push_back(request.filterPattern + "|" + request.filterName);
        }
        follow(std::make_unique<ToolProcess>(args),
               [this, request, done = std::move(done)](ToolProcess& tool) { finishFileDialog(tool, request, done); });
    }

    void openFolder(const std::filesystem::path& folder, FolderDone done) override {
        const auto opener = findExecutable("xdg-open");
        if (!opener) {
            answer(done, false);
            return;
        }
        follow(std::make_unique<DetachedLaunch>(std::vector<std::string>{*opener, folder.string()}, kLauncherVerdict),
               [done = std::move(done)](DetachedLaunch& launch) { answer(done, launch.succeeded()); });
    }

    void viewAttached(IPlugFrame* frame) override {
        releaseRunLoop();
        Linux::IRunLoop* runLoop = nullptr;
        if (frame != nullptr &&
            frame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&runLoop)) == kResultOk)
            runLoop_ = runLoop;
    }

    void viewRemoved() override {
        // Out of the list before anything ends: an ending tool or window must find
        // nothing left to answer.
        auto open = std::move(pending_);
        pending_.clear();
        open.clear();
        if (own_) own_->viewRemoved();
        releaseRunLoop();
    }

    bool busy() const override { return !pending_.empty(); }

    void bringForward() override {
        for (const auto& p : pending_)
            p->raise();
    }

private:
    // What the run loop follows: the dialog, what to do once it has ended, and how
    // to bring it forward.
    struct Pending {
        std::unique_ptr<OpenDialog> dialog;
        std::function<void()> finish;
        std::function<void()> raise;
        std::unique_ptr<x11::RunLoopHook> hook;
    };

    unsigned long hostWindow() const { return own_ ? own_->hostWindow() : 0; }

    // `finish` (Dialog&) runs once the dialog has ended: before this returns without
    // a run loop, from the run loop otherwise.
    template <class Dialog, class Finish> void follow(std::unique_ptr<Dialog> dialog, Finish finish) {
        if (!dialog->step(0)) {
            if (runLoop_ != nullptr) {
                Dialog* typed = dialog.get();
                auto pending = std::make_unique<Pending>();
                pending->hook = std::make_unique<x11::RunLoopHook>(*runLoop_, typed->descriptor(), kServiceIntervalMs,
                                                                   [this, key = pending.get()] { service(key); });
                if (pending->hook->registered()) {
                    pending->finish = [typed, finish = std::move(finish)] { finish(*typed); };
                    pending->raise = [this, typed] { zorvane::bringForward(*typed, own_.get()); };
                    pending->dialog = std::move(dialog);
                    pending_.push_back(std::move(pending));
                    return;
                }
            }
            // Nothing to follow it with (or a host that takes no timer): wait here.
            while (!dialog->step(kBlockingWaitMs)) {
            }
        }
        finish(*dialog);
    }

    void service(Pending* key) {
        const auto it = std::find_if(pending_.begin(), pending_.end(), [key](const auto& p) { return p.get() == key; });
        if (it == pending_.end() || !(*it)->dialog->step(0)) return;
        // Off the list and unhooked before the flow goes on: it may open the next
        // dialog, or have the view removed. Nothing of ours is touched after `finish`.
        std::unique_ptr<Pending> ended = std::move(*it);
        pending_.erase(it);
        ended->hook.reset();
        ended->finish();
    }

    void releaseRunLoop() {
        if (runLoop_ != nullptr) runLoop_->release();
        runLoop_ = nullptr;
    }

    // Asks in a window of our own, or with the dialog tool when we have none;
    // `answered` (true for replace) runs once, also when nobody could be asked.
    void ask(Question question, std::string title, std::string text, std::function<void(bool)> answered) {
        const bool replace = question == Question::Replace;
        const std::vector<std::string> buttons =
            replace ? std::vector<std::string>{kReplaceButton, kCancelButton} : std::vector<std::string>{"OK"};
        // Enter alone never replaces a file: the focus starts on Cancel.
        std::unique_ptr<OwnDialog> box = own_ ? own_->openMessage(title, text, buttons, buttons.size() - 1) : nullptr;
        if (!box) {
            askWithTool(question, title, text, std::move(answered));
            return;
        }
        follow(std::move(box), [this, question, title, text, answered = std::move(answered)](OwnDialog& b) {
            if (b.answer())
                answered(*b.answer() == 0 && question == Question::Replace);
            else
                askWithTool(question, title, text, answered);
        });
    }

    void askWithTool(Question question, const std::string& title, const std::string& text,
                     std::function<void(bool)> answered) {
        if (!haveDisplay()) {
            answered(false);
            return;
        }
        const bool replace = question == Question::Replace;
        std::vector<std::string> args;
        if (auto zenity = findExecutable("zenity")) {
            args = {*zenity};
            const auto attach = attachArguments(true, hostWindow());
            args.insert(args.end(), attach.begin(), attach.end());
            args.insert(args.end(),
                        {replace ? "--question" : "--warning", "--no-markup", "--title=" + title, "--text=" + text});
            if (replace) {
                args.push_back(std::string("--ok-label=") + kReplaceButton);
                args.push_back(std::string("--cancel-label=") + kCancelButton);
            }
        } else if (auto kdialog = findExecutable("kdialog")) {
            args = {*kdialog};
            const auto attach = attachArguments(false, hostWindow());
            args.insert(args.end(), attach.begin(), attach.end());
            args.insert(args.end(), {"--title", title, replace ? "--warningcontinuecancel" : "--sorry", text});
            if (replace) {
                args.push_back("--continue-label");
                args.push_back(kReplaceButton);
            }
        } else {
            answered(false);
            return;
        }
        follow(std::make_unique<ToolProcess>(args), [replace, answered = std::move(answered)](ToolProcess& tool) {
            const auto& o = tool.outcome();
            answered(replace && o.started && o.exited && o.exitCode == 0);
        });
    }

    void finishFileDialog(const ToolProcess& tool, const FileDialogRequest& request, const DialogDone& done) {
        const ToolProcess::Outcome& outcome = tool.outcome();
        if (!outcome.started || !outcome.exited) return answer(done, FileDialogResult::failed());
        if (outcome.exitCode == 1) return answer(done, FileDialogResult::cancelled());
        if (outcome.exitCode != 0) return answer(done, FileDialogResult::failed());
        std::string chosen = outcome.output;
        if (!chosen.empty() && chosen.back() == '\n') chosen.pop_back();
        if (chosen.empty()) return answer(done, FileDialogResult::cancelled());
        const std::filesystem::path confirmed(chosen);
        if (request.mode != FileDialogMode::Save) return answer(done, FileDialogResult::chosen(confirmed));

        // The tool asked before replacing only the path it returned; the name we
        // complete it to has never been asked about.
        std::filesystem::path path = withDefaultExtension(confirmed, request.defaultExtension);
        if (path == confirmed || !entryExists(path)) return answer(done, FileDialogResult::chosen(std::move(path)));
        const std::string question = path.filename().string() + " already exists.\nDo you want to replace it?";
        ask(Question::Replace, request.title, question, [path, done](bool replace) {
            answer(done, replace ? FileDialogResult::chosen(path) : FileDialogResult::cancelled());
        });
    }

    std::unique_ptr<OwnDialogs> own_;
    Linux::IRunLoop* runLoop_ = nullptr;
    std::vector<std::unique_ptr<Pending>> pending_;
};

} // namespace

std::unique_ptr<PlatformUi> makeLinuxPlatformUi(std::unique_ptr<OwnDialogs> ownDialogs) {
    return std::make_unique<LinuxPlatformUi>(std::move(ownDialogs));
}

std::unique_ptr<PlatformUi> makePlatformUi() { return makeLinuxPlatformUi(x11::makeDialogs()); }

} // namespace zorvane
