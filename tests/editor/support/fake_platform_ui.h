#pragma once

#include "editor/platform_ui.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zorvane::test {

// A PlatformUi that answers from a script and remembers every question. It answers
// at once, as a binding with modal dialogs does; with `holdAnswers` each answer waits
// until the test hands it over (answerHeld), as a binding that follows the host's run
// loop answers later.
class FakePlatformUi : public PlatformUi {
public:
    struct MenuCall {
        std::vector<MenuItem> items;
        ClientPoint anchor;
    };
    struct Message {
        std::string title;
        std::string text;
    };

    // Menus: the chooser decides when set, else the next queued id, else 0 (cancel).
    std::function<int(const std::vector<MenuItem>&)> menuChooser;
    std::deque<int> menuAnswers;
    std::deque<FileDialogResult> dialogAnswers; // empty queue: cancelled
    bool openFolderSucceeds = true;
    bool holdAnswers = false;

    std::vector<MenuCall> menus;
    std::vector<Message> messages;
    std::vector<FileDialogRequest> dialogs;
    std::vector<std::filesystem::path> openedFolders;
    std::deque<std::function<void()>> held;
    Steinberg::IPlugFrame* frame = nullptr;
    int attachments = 0;
    int removals = 0;
    int broughtForward = 0;

    void popupMenu(const std::vector<MenuItem>& items, ClientPoint anchor, MenuDone done) override {
        menus.push_back({items, anchor});
        int id = 0;
        if (menuChooser) {
            id = menuChooser(items);
        } else if (!menuAnswers.empty()) {
            id = menuAnswers.front();
            menuAnswers.pop_front();
        }
        deliver([done, id] { done(id); });
    }
    void messageBox(std::string_view title, std::string_view text, MessageDone done) override {
        messages.push_back({std::string(title), std::string(text)});
        deliver([done] {
            if (done) done();
        });
    }
    void fileDialog(const FileDialogRequest& request, DialogDone done) override {
        dialogs.push_back(request);
        FileDialogResult r = FileDialogResult::cancelled();
        if (!dialogAnswers.empty()) {
            r = dialogAnswers.front();
            dialogAnswers.pop_front();
        }
        deliver([done, r] { done(r); });
    }
    void openFolder(const std::filesystem::path& folder, FolderDone done) override {
        openedFolders.push_back(folder);
        deliver([done, ok = openFolderSucceeds] { done(ok); });
    }
    void viewAttached(Steinberg::IPlugFrame* f) override {
        frame = f;
        ++attachments;
    }
    void viewRemoved() override {
        held.clear();
        ++removals;
    }
    bool busy() const override { return !held.empty(); }
    void bringForward() override { ++broughtForward; }

    // Hands the oldest held answer over; false when none is held.
    bool answerHeld() {
        if (held.empty()) return false;
        auto next = std::move(held.front());
        held.pop_front();
        next();
        return true;
    }

private:
    void deliver(std::function<void()> answer) {
        if (holdAnswers)
            held.push_back(std::move(answer));
        else
            answer();
    }
};

// The item reached by following submenu texts, e.g. {"USER PRESETS", "Bass & Lead"};
// nullptr when there is none.
inline const MenuItem* findMenuItem(const std::vector<MenuItem>& items, std::vector<std::string> path) {
    const std::vector<MenuItem>* level = &items;
    const MenuItem* found = nullptr;
    for (const auto& text : path) {
        found = nullptr;
        for (const auto& item : *level) {
            if (!item.separator && item.text == text) {
                found = &item;
                break;
            }
        }
        if (!found) return nullptr;
        level = &found->submenu;
    }
    return found;
}

// A chooser that picks the item at `path`, or cancels when it is missing.
inline std::function<int(const std::vector<MenuItem>&)> choose(std::vector<std::string> path) {
    return [path](const std::vector<MenuItem>& items) {
        const MenuItem* item = findMenuItem(items, path);
        return item ? item->id : 0;
    };
}

} // namespace zorvane::test
