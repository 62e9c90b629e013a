#pragma once

// What a platform's backend libraries give the editor core. Each is defined once
// per platform, in the libraries CMake picks for it (src/editor/CMakeLists.txt):
// the window shell defines makeEditorWindow and makePlatformUi (platform_ui.h), the
// drawing backend defines makeRasterFrame and startDrawingSession. The core itself never calls them: the
// editor factory hands them to each view it makes, and tests reach the platform's
// real implementations through them.

#include "editor/drawing_session.h"
#include "editor/platform_ui.h"
#include "editor/raster_frame.h"

#include "pluginterfaces/base/ftypes.h"

#include <memory>

namespace zorvane {

class Editor;

// For Editor::setWindowFactory: the editor's child window inside `parent`. Null (and
// nothing left behind) when the platform type is not this platform's, the view has
// no frame to run in, or the window system refuses.
std::unique_ptr<EditorWindow> makeEditorWindow(Editor& editor, void* parent, Steinberg::FIDString platformType);

// A RasterFrameFactory: an off-screen frame of the drawing backend.
std::unique_ptr<RasterFrame> makeRasterFrame(int width, int height);

// What the drawing backend keeps running for one view (held from the view's
// construction to its destruction); nullptr when the backend needs nothing.
std::unique_ptr<DrawingSession> startDrawingSession();

} // namespace zorvane
