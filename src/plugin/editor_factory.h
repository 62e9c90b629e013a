#pragma once

// Declared on the controller's side, defined by the editor library: the module's
// factory installs it without including the editor, which builds on the controller.

#include "pluginterfaces/gui/iplugview.h"

namespace zorvane {

class Controller;

// The view for the controller's "editor" request, or nullptr (no controller, or
// out of memory). The module installs this with Controller::setEditorFactory.
Steinberg::IPlugView* createEditorView(Controller* controller);

} // namespace zorvane
