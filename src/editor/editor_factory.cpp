#include "editor/editor_factory.h"

#include "editor/editor.h"
#include "plugin/controller.h"
#if defined(ZORVANE_HAVE_X11)
#include "editor/x11/x11_window.h"
#endif

#include <new>

namespace zorvane {

Steinberg::IPlugView* createEditorView(Controller* controller) {
    if (controller == nullptr) return nullptr;
#if defined(ZORVANE_HAVE_X11)
    // Every view the host opens lives in a window of the platform shell.
    Editor::setWindowFactory(&x11::makeEditorWindow);
#endif
    // Nothing may be thrown across the host interface.
    try {
        return new Editor(controller);
    } catch (...) {
        return nullptr;
    }
}

} // namespace zorvane
