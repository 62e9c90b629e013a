#pragma once

// The editor's window on Linux: a child of the host's X11 window, with its own
// connection to the X server. The host's run loop (IRunLoop, asked from the view's
// IPlugFrame) watches that connection and drives the 50 ms poll; X events become the
// editor's mouse calls, and every frame is painted off screen with Cairo and copied
// onto the window in one go.

#include "editor/platform_ui.h"

#include "pluginterfaces/base/ftypes.h"

#include <memory>

namespace zorvane {

class Editor;

namespace x11 {

// For Editor::setWindowFactory. Null (and nothing left behind) when the platform
// type is not "X11EmbedWindowID", the view has no frame with a run loop, there is no
// X display, or the parent window cannot take a child.
std::unique_ptr<EditorWindow> makeEditorWindow(Editor& editor, void* parent, Steinberg::FIDString platformType);

} // namespace x11
} // namespace zorvane
