#pragma once

#include "pluginterfaces/vst/vsttypes.h"

#include <string>
#include <utility>
#include <vector>

namespace zorvane::render {

// A sound as the parameter edits a host receives when the plug-in's
// controller applies it (one grouped edit; the performance controls untouched).
struct PresetEdits {
    std::string name;
    std::vector<std::pair<Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue>> values;
};

// Names of the factory presets, in bank order ("01  Liquid Circuit", ...).
std::vector<std::string> factoryPresetNames();

// `spec`: a factory number (1..24), an exact factory name, or a .zorvpreset
// file (any existing file, or a name ending in ".zorvpreset"). The factory
// bank and the preset reader are the plug-in's own, driven through its
// controller's preset operations, so a file is checked and refused with
// exactly the plug-in's messages. False with a one-line reason in `error`.
bool resolvePreset(const std::string& spec, PresetEdits& out, std::string& error);

} // namespace zorvane::render
