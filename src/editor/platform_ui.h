#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Steinberg {
class IPlugFrame;
}

namespace zorvane {

// The few services of the window system that the editor's flows need. The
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
    using MenuDone = std::function<void(int id)>;
    using MessageDone = std::function<void()>;
    using DialogDone = std::function<void(FileDialogResult result)>;
    using FolderDone = std::function<void(bool opened)>;

    virtual ~PlatformUi() = default;

    // Every service shows its window and hands the answer to `done`, which runs once,
    // on the UI thread, and may be empty. A binding whose window system has modal
    // dialogs (or that has no host run loop to follow) answers before the call
    // returns; one that follows the host's run loop answers later from there, so the
    // host keeps running meanwhile. Callers write their flows as the chain of `done`s,
    // and the same code serves both.

    // The chosen item's id; 0 (or any id that is not in the menu) means nothing was
    // chosen.
    virtual void popupMenu(const std::vector<MenuItem>& items, ClientPoint anchor, MenuDone done) = 0;

    // A warning with a single OK button; `done` runs once it has been closed.
    virtual void messageBox(std::string_view title, std::string_view text, MessageDone done) = 0;

    virtual void fileDialog(const FileDialogRequest& request, DialogDone done) = 0;

    // Shows the folder in the system's file browser; false when that failed.
    virtual void openFolder(const std::filesystem::path& folder, FolderDone done) = 0;

    // The view is now in the host's window; `frame` (may be null) is how the binding
    // reaches the host's run loop.
    virtual void viewAttached(Steinberg::IPlugFrame* frame) = 0;
    // The view leaves the host's window: whatever is still open is closed, and its
    // `done` never runs.
    virtual void viewRemoved() = 0;
    // Something is open and its answer still to come: the view takes no input then,
    // as an owner window under a modal dialog would not.
    virtual bool busy() const = 0;
    // The user clicked the view while busy(): what is open comes to the front with
    // the keyboard focus, as a modal dialog does when its owner is clicked.
    virtual void bringForward() = 0;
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
