#include "editor/editor_platform.h"

namespace zorvane {

// Cairo needs nothing started: every frame makes and frees its own surfaces.
std::unique_ptr<DrawingSession> startDrawingSession() { return nullptr; }

} // namespace zorvane
