#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zorvane {

// The few modal services of the window system that the editor's flows need. The
// browser and the list menus run against this seam only, so they behave the same on
// every platform and under a scripted fake in the tests. All texts are UTF-8; every
// point is a client position in device pixels (the binding converts to the screen).

struct ClientPoint {
    int x = 0;
    int y = 0;
};

struct MenuItem {
    int id = 0;
    std::string text; // shown literally: a binding with mnemonic marks escapes them
    bool checked = false;
    bool greyed = false;
    bool separator = false;
    std::vector<MenuItem> submenu; // non-empty: the item opens this submenu

    static MenuItem command(int id, std::string text, bool checked = false) {
        MenuItem item;
        item.id = id;
        item.text = std::move(text);
        item.checked = checked;
        return item;
    }
    static MenuItem disabled(std::string text) {
        MenuItem item;
        item.text = std::move(text);
        item.greyed = true;
        return item;
    }
    static MenuItem divider() {
        MenuItem item;
        item.separator = true;
        return item;
    }
    static MenuItem popup(std::string text, std::vector<MenuItem> items) {
        MenuItem item;
        item.text = std::move(text);
        item.submenu = std::move(items);
        return item;
    }
};

enum class FileDialogMode { Save, Load };

struct FileDialogRequest {
    FileDialogMode mode = FileDialogMode::Load;
    std::string title;
    std::string proposedName; // file name only, empty for a load
    std::filesystem::path folder;
    std::string filterName;       // e.g. "Zorvane presets (*.zorvpreset)"
    std::string filterPattern;    // e.g. "*.zorvpreset"
    std::string defaultExtension; // without the dot
};

struct FileDialogResult {
    enum class Status { Chosen, Cancelled, Failed };
    Status status = Status::Cancelled;
    std::filesystem::path path; // only for Chosen
    std::string message;        // only for Failed, may be empty: the caller has a default

    static FileDialogResult chosen(std::filesystem::path p) { return {Status::Chosen, std::move(p), {}}; }
    static FileDialogResult cancelled() { return {}; }
    static FileDialogResult failed(std::string why = {}) { return {Status::Failed, {}, std::move(why)}; }
};

class PlatformUi {
public:
    virtual ~PlatformUi() = default;

    // Shows the menu at the anchor and returns the chosen item's id; 0 (or any id
    // that is not in the menu) means nothing was chosen.
    virtual int popupMenu(const std::vector<MenuItem>& items, ClientPoint anchor) = 0;

    // A warning with a single OK button.
    virtual void messageBox(std::string_view title, std::string_view text) = 0;

    virtual FileDialogResult fileDialog(const FileDialogRequest& request) = 0;

    // Shows the folder in the system's file browser; false when that failed.
    virtual bool openFolder(const std::filesystem::path& folder) = 0;
};

// The editor's child window as the view logic sees it. The platform shell implements
// it; an editor without a window (headless, or before attached) has none.
class EditorWindow {
public:
    virtual ~EditorWindow() = default; // destroys the window and stops its timer

    // Asks for a repaint of the whole client area, without erasing first.
    virtual void invalidate() = 0;
    virtual void captureMouse() = 0;
    // May report the capture loss synchronously (the view is ready for that).
    virtual void releaseMouse() = 0;
    // Asks for one leave notification when the pointer leaves the window.
    virtual void trackMouseLeave() = 0;
    // The new client size in device pixels.
    virtual void resize(int width, int height) = 0;
};

// The text a Win32-style menu needs to show `text` literally: every "&" doubled.
std::string escapeMenuMnemonics(std::string_view text);

// The implementation for the platform this module was built for.
std::unique_ptr<PlatformUi> makePlatformUi();

} // namespace zorvane
