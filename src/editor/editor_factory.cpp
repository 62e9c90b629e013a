#include "plugin/editor_factory.h"

#include "editor/editor.h"
#include "editor/editor_platform.h"
#include "plugin/controller.h"

#include <new>

namespace zorvane {

Steinberg::IPlugView* createEditorView(Controller* controller) {
    if (controller == nullptr) return nullptr;
    // Every view the host opens lives in a window of the platform shell.
    Editor::setWindowFactory(&makeEditorWindow);
    // Nothing may be thrown across the host interface.
    try {
        return new Editor(controller, makePlatformUi(), &makeRasterFrame, startDrawingSession());
    } catch (...) {
        return nullptr;
    }
}

} // namespace zorvane
