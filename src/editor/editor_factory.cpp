#include "editor/editor_factory.h"

#include "editor/editor.h"
#include "plugin/controller.h"

#include <new>

namespace zorvane {

Steinberg::IPlugView* createEditorView(Controller* controller) {
    if (controller == nullptr) return nullptr;
    // Nothing may be thrown across the host interface.
    try {
        return new Editor(controller);
    } catch (...) {
        return nullptr;
    }
}

} // namespace zorvane
