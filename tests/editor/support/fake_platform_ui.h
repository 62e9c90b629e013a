#pragma once

#include "editor/platform_ui.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zorvane::test {

// A PlatformUi that answers from a script and remembers every question.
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

    std::vector<MenuCall> menus;
    std::vector<Message> messages;
    std::vector<FileDialogRequest> dialogs;
    std::vector<std::filesystem::path> openedFolders;

    int popupMenu(const std::vector<MenuItem>& items, ClientPoint anchor) override {
        menus.push_back({items, anchor});
        if (menuChooser) return menuChooser(items);
        if (menuAnswers.empty()) return 0;
        const int id = menuAnswers.front();
        menuAnswers.pop_front();
        return id;
    }
    void messageBox(std::string_view title, std::string_view text) override {
        messages.push_back({std::string(title), std::string(text)});
    }
    FileDialogResult fileDialog(const FileDialogRequest& request) override {
        dialogs.push_back(request);
        if (dialogAnswers.empty()) return FileDialogResult::cancelled();
        auto r = dialogAnswers.front();
        dialogAnswers.pop_front();
        return r;
    }
    bool openFolder(const std::filesystem::path& folder) override {
        openedFolders.push_back(folder);
        return openFolderSucceeds;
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
