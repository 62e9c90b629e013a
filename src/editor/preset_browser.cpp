#include "editor/preset_browser.h"

#include "plugin/controller.h"
#include "presets/factory_bank.h"

#include <string>
#include <utility>

namespace zorvane {

namespace {
constexpr float kMenuAnchorX = 478.0f; // left end of the preset field
constexpr float kMenuAnchorY = 72.0f;  // just under it
} // namespace

PresetBrowser::PresetBrowser(Controller& controller, PlatformUi& ui, EditorWindow& window, const double& scaleFactor)
    : controller_(controller), ui_(ui), window_(window), scaleFactor_(scaleFactor) {}

void PresetBrowser::showPresetMessage(std::string_view text, std::function<void()> then) {
    ui_.messageBox(kMessageTitle, text, std::move(then));
}

bool PresetBrowser::presetFolder(std::filesystem::path& folder) {
    std::string message;
    if (userPresetFolder(folder, message)) return true;
    showPresetMessage(message);
    return false;
}

void PresetBrowser::collectUserPresets(std::function<void(std::vector<UserPresetEntry>)> then) {
    std::filesystem::path folder;
    std::string message;
    std::vector<UserPresetEntry> entries;
    if (userPresetFolder(folder, message)) entries = listUserPresets(folder, message);
    if (message.empty()) {
        then(std::move(entries));
        return;
    }
    // The flow goes on with what was found once the user has read why it is not all.
    showPresetMessage(message,
                      [then = std::move(then), entries = std::move(entries)]() mutable { then(std::move(entries)); });
}

void PresetBrowser::showPresetMenu() {
    collectUserPresets([this](std::vector<UserPresetEntry> entries) {
        const PresetData& reference = controller_.referencePreset();

        std::vector<MenuItem> factory;
        const int match = reference.name.empty() ? controller_.findMatchingFactoryPreset() : -1;
        const auto& bank = factoryPresetBank();
        for (std::size_t i = 0; i < bank.size(); ++i) {
            const int index = static_cast<int>(i);
            factory.push_back(MenuItem::command(kFactoryCommandBase + index, bank[i].name, index == match));
        }

        std::vector<MenuItem> user;
        for (std::size_t j = 0; j < entries.size(); ++j) {
            const bool current = !reference.name.empty() && entries[j].name == reference.name;
            user.push_back(MenuItem::command(kUserCommandBase + static_cast<int>(j), entries[j].name, current));
        }
        if (user.empty()) user.push_back(MenuItem::disabled(kNoUserPresetsItem));

        const std::vector<MenuItem> menu{
            MenuItem::popup("FACTORY PRESETS", std::move(factory)),
            MenuItem::popup("USER PRESETS", std::move(user)),
            MenuItem::divider(),
            MenuItem::command(kCommandSaveAs, "Save as..."),
            MenuItem::command(kCommandLoad, "Load file..."),
            MenuItem::command(kCommandOpenFolder, "Open user preset folder"),
        };
        const ClientPoint anchor{static_cast<int>(kMenuAnchorX * scaleFactor_),
                                 static_cast<int>(kMenuAnchorY * scaleFactor_)};
        ui_.popupMenu(menu, anchor, [this, entries = std::move(entries)](int id) {
            actOnMenuChoice(id, entries);
            window_.invalidate();
        });
    });
}

void PresetBrowser::actOnMenuChoice(int id, const std::vector<UserPresetEntry>& entries) {
    const int factoryCount = static_cast<int>(factoryPresetBank().size());
    const int userCount = static_cast<int>(entries.size());
    if (id >= kFactoryCommandBase && id < kFactoryCommandBase + factoryCount) {
        controller_.selectFactoryPreset(id - kFactoryCommandBase);
    } else if (id == kCommandSaveAs) {
        runPresetFileDialog(true);
    } else if (id == kCommandLoad) {
        runPresetFileDialog(false);
    } else if (id == kCommandOpenFolder) {
        openPresetFolder();
    } else if (id >= kUserCommandBase && id < kUserCommandBase + userCount) {
        loadPresetFile(entries[static_cast<std::size_t>(id - kUserCommandBase)].path);
    }
}

void PresetBrowser::stepPreset(int direction) {
    collectUserPresets([this, direction](std::vector<UserPresetEntry> entries) { stepThrough(entries, direction); });
}

void PresetBrowser::stepThrough(const std::vector<UserPresetEntry>& entries, int direction) {
    const int factoryCount = static_cast<int>(factoryPresetBank().size());
    const int ringSize = factoryCount + static_cast<int>(entries.size());
    const PresetData& reference = controller_.referencePreset();

    int position = -1;
    if (!reference.name.empty()) {
        for (std::size_t j = 0; j < entries.size(); ++j) {
            if (entries[j].name == reference.name) {
                position = factoryCount + static_cast<int>(j);
                break;
            }
        }
    } else {
        position = controller_.findMatchingFactoryPreset();
    }
    // A sound that is nowhere in the ring (custom, or a reference whose file is gone)
    // starts the ring over.
    if (position < 0) {
        controller_.selectFactoryPreset(0);
        return;
    }

    // A user preset that cannot be loaded is stepped over, so that both arrows
    // always get through the ring; the user hears of the first one once. The
    // factory presets always load, so the walk ends within one round.
    const int step = direction < 0 ? -1 : 1;
    std::string firstFailure;
    for (int tried = 1; tried <= ringSize; ++tried) {
        const int next = ((position + step * tried) % ringSize + ringSize) % ringSize;
        if (next < factoryCount) {
            controller_.selectFactoryPreset(next);
            break;
        }
        std::string message;
        if (tryLoadPresetFile(entries[static_cast<std::size_t>(next - factoryCount)].path, message)) break;
        if (firstFailure.empty()) firstFailure = std::move(message);
    }
    window_.invalidate();
    if (!firstFailure.empty()) showPresetMessage(firstFailure);
}

void PresetBrowser::runPresetFileDialog(bool save) {
    std::filesystem::path folder;
    if (!presetFolder(folder)) return;

    FileDialogRequest request;
    request.mode = save ? FileDialogMode::Save : FileDialogMode::Load;
    request.title = save ? kSaveTitle : kLoadTitle;
    if (save)
        request.proposedName =
            proposedPresetFileName(controller_.referencePreset(), controller_.captureCurrentValues());
    request.folder = folder;
    request.filterName = kFilterName;
    request.filterPattern = kFilterPattern;
    request.defaultExtension = kDefaultExtension;

    ui_.fileDialog(request, [this, save](FileDialogResult result) { finishFileDialog(save, result); });
}

void PresetBrowser::finishFileDialog(bool save, const FileDialogResult& result) {
    if (result.status == FileDialogResult::Status::Failed) {
        showPresetMessage(result.message.empty() ? std::string(kDialogFailedMessage) : result.message);
        return;
    }
    if (result.status != FileDialogResult::Status::Chosen || result.path.empty()) return;
    if (!hasPresetExtension(result.path)) {
        showPresetMessage(kWrongExtensionMessage);
        return;
    }
    if (save)
        savePreset(result.path);
    else
        loadPresetFile(result.path);
}

void PresetBrowser::savePreset(const std::filesystem::path& path) {
    PresetData preset;
    preset.name = presetNameFromPath(path);
    preset.values = controller_.captureCurrentValues();
    std::string message;
    if (!savePresetFile(path, preset, message)) {
        showPresetMessage(message);
        return;
    }
    controller_.rememberSavedPreset(preset);
    window_.invalidate();
}

void PresetBrowser::loadPresetFile(const std::filesystem::path& path) {
    std::string message;
    if (!tryLoadPresetFile(path, message)) showPresetMessage(message);
    window_.invalidate();
}

bool PresetBrowser::tryLoadPresetFile(const std::filesystem::path& path, std::string& message) {
    PresetData preset;
    if (!readPresetFile(path, preset, message)) return false;
    // The file name is the preset's name: a file renamed in the folder shows its new name.
    preset.name = presetNameFromPath(path);
    if (!controller_.loadPresetData(preset)) {
        message = kPresetRefusedMessage;
        return false;
    }
    return true;
}

void PresetBrowser::openPresetFolder() {
    std::filesystem::path folder;
    if (!presetFolder(folder)) return;
    ui_.openFolder(folder, [this](bool opened) {
        if (!opened) showPresetMessage(kOpenFolderFailedMessage);
    });
}

} // namespace zorvane
