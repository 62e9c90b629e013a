#pragma once

#include "editor/x11/platform_ui_linux.h"

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zorvane::test {

// The Linux binding's own menus and message windows, scripted: each dialog answers
// with the next queued answer (nullopt: it could not be shown), or, with none
// queued, as if dismissed (menu 0, the last button). With `holdOpen` a dialog stays
// open until release(), like a window the user has not closed yet; it gives up by
// itself after a few seconds, so no test can wait on it for ever.
class ScriptedDialogs final : public OwnDialogs {
public:
    struct Opened {
        bool menu = false;
        std::vector<MenuItem> items;
        ClientPoint anchor;
        std::string title;
        std::string text;
        std::vector<std::string> buttons;
        std::size_t focusedButton = 0;
    };
    // What the test sees; it outlives the binding that owns the dialogs.
    struct State {
        std::deque<std::optional<int>> answers;
        bool available = true; // false: as without a display, nothing opens
        bool holdOpen = false;
        bool released = false;
        int open = 0; // dialogs not yet destroyed
        int removals = 0;
        std::vector<Opened> opened;
        unsigned long hostWindow = 0;       // what the binding is told the host's window is
        int raised = 0;                     // raise() calls on our own dialogs
        std::vector<pid_t> raisedProcesses; // whose windows were brought forward
    };

    explicit ScriptedDialogs(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::unique_ptr<OwnDialog> openMenu(const std::vector<MenuItem>& items, ClientPoint anchor) override {
        Opened o;
        o.menu = true;
        o.items = items;
        o.anchor = anchor;
        return open(std::move(o), 0);
    }
    std::unique_ptr<OwnDialog> openMessage(std::string_view title, std::string_view text,
                                           const std::vector<std::string>& buttons,
                                           std::size_t focusedButton) override {
        Opened o;
        o.title = std::string(title);
        o.text = std::string(text);
        o.buttons = buttons;
        o.focusedButton = focusedButton;
        return open(std::move(o), static_cast<int>(buttons.size()) - 1);
    }
    void viewRemoved() override { ++state_->removals; }
    unsigned long hostWindow() override { return state_->hostWindow; }
    void raiseWindowsOf(pid_t pid) override { state_->raisedProcesses.push_back(pid); }

private:
    class Dialog final : public OwnDialog {
    public:
        Dialog(std::shared_ptr<State> state, std::optional<int> answer)
            : state_(std::move(state)), answer_(answer),
              giveUp_(std::chrono::steady_clock::now() + std::chrono::seconds(5)) {
            ++state_->open;
        }
        ~Dialog() override { --state_->open; }
        bool step(int waitMs) override {
            if (!state_->holdOpen || state_->released) return ended_ = true;
            if (std::chrono::steady_clock::now() > giveUp_) {
                answer_.reset();
                return ended_ = true;
            }
            if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
            return false;
        }
        std::optional<int> answer() const override { return ended_ ? answer_ : std::nullopt; }
        void raise() override { ++state_->raised; }

    private:
        std::shared_ptr<State> state_;
        std::optional<int> answer_;
        std::chrono::steady_clock::time_point giveUp_;
        bool ended_ = false;
    };

    std::unique_ptr<OwnDialog> open(Opened opened, int dismissed) {
        if (!state_->available) return nullptr;
        state_->opened.push_back(std::move(opened));
        std::optional<int> answer = dismissed;
        if (!state_->answers.empty()) {
            answer = state_->answers.front();
            state_->answers.pop_front();
        }
        return std::make_unique<Dialog>(state_, answer);
    }

    std::shared_ptr<State> state_;
};

} // namespace zorvane::test
