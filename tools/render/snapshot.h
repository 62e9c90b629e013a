#pragma once

// The render tool's editor snapshot: the plug-in's own view painted into a PNG,
// reached through the view's private IZorvaneSnapshot interface.

#include "host/plugin_instance.h"
#include "tools/render/render_options.h"

#include <string>

namespace zorvane::render {

// Opens the controller's "editor" view on `instance` (whose controller already
// holds the sound), selects `page` (0..7, or -1 for the view's opening page) and
// writes the PNG at `scale` to `path`. The file appears complete or not at all:
// it is written beside the target under a temporary name and renamed. False with
// a one-line reason in `error`.
bool writeEditorSnapshot(host::PluginInstance& instance, const std::string& path, int page, double scale,
                         std::string& error);

// runSnapshot (declared with the options) loads the bundle, applies --preset and
// then every --set to the controller as a host would, and calls writeEditorSnapshot.

} // namespace zorvane::render
