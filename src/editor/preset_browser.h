#pragma once

#include "editor/platform_ui.h"
#include "presets/preset_storage.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvane {

class Controller;

// The top bar's flows: the preset menu, the arrows, SAVE AS..., LOAD... and FOLDER.
// It keeps no state of its own: what is current comes from the controller every
// time, the user list from the folder every time.
class PresetBrowser {
public:
    // Menu command identifiers.
    static constexpr int kCommandNone = 0;
    static constexpr int kCommandSaveAs = 1;
    static constexpr int kCommandLoad = 2;
    static constexpr int kCommandOpenFolder = 3;
    static constexpr int kFactoryCommandBase = 100;
    static constexpr int kUserCommandBase = 1000;

    static constexpr const char* kMessageTitle = "Zorvane - Presets";
    static constexpr const char* kNoUserPresetsItem = "No presets yet - use SAVE AS...";
    static constexpr const char* kDialogFailedMessage = "The file dialog could not be opened.";
    static constexpr const char* kWrongExtensionMessage = "Please use the .zorvpreset file extension.";
    static constexpr const char* kPresetRefusedMessage = "Invalid preset name or settings. The current sound was kept.";
    static constexpr const char* kSaveTitle = "Save Zorvane preset - choose a name";
    static constexpr const char* kLoadTitle = "Load Zorvane preset";
    static constexpr const char* kFilterName = "Zorvane presets (*.zorvpreset)";
    static constexpr const char* kFilterPattern = "*.zorvpreset";
    static constexpr const char* kDefaultExtension = "zorvpreset";
#if defined(_WIN32)
    static constexpr const char* kOpenFolderFailedMessage = "Cannot open the preset folder in Explorer.";
#else
    static constexpr const char* kOpenFolderFailedMessage = "Cannot open the preset folder in the file manager.";
#endif

    // `scaleFactor` is read at every menu, so it follows the view's current factor.
    PresetBrowser(Controller& controller, PlatformUi& ui, EditorWindow& window, const double& scaleFactor);

    // Each flow may end after the call returns, when the platform answers later (see
    // PlatformUi); it then goes on from the platform's answer. The view takes no input
    // until it has ended.
    void showPresetMenu();
    // direction -1 ("<") or +1 (">") through the factory bank and then the user presets.
    void stepPreset(int direction);
    void runPresetFileDialog(bool save);
    void loadPresetFile(const std::filesystem::path& path);
    void openPresetFolder();

    // `then` runs once the box has been closed.
    void showPresetMessage(std::string_view text, std::function<void()> then = {});
    // The user presets, sorted by name, once a folder or listing failure has been shown.
    void collectUserPresets(std::function<void(std::vector<UserPresetEntry>)> then);

private:
    // False when there is none; its message is then on the way.
    bool presetFolder(std::filesystem::path& folder);
    void actOnMenuChoice(int id, const std::vector<UserPresetEntry>& entries);
    void stepThrough(const std::vector<UserPresetEntry>& entries, int direction);
    void finishFileDialog(bool save, const FileDialogResult& result);
    // Reads the file and makes it the current sound; false, with the message to
    // show and the sound kept, when it cannot be read or is refused.
    bool tryLoadPresetFile(const std::filesystem::path& path, std::string& message);
    void savePreset(const std::filesystem::path& path);

    Controller& controller_;
    PlatformUi& ui_;
    EditorWindow& window_;
    const double& scaleFactor_;
};

} // namespace zorvane
