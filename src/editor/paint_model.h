#pragma once

// Everything one frame of the editor is drawn from. The view fills it from the
// controller and from its own mouse state; the painter reads nothing else, so a
// frame can be drawn (and tested) without a controller or a window.

#include "editor/control_specs.h"
#include "editor/sequencer_view.h"
#include "params/param_id.h"

#include <cstdint>
#include <string>

namespace zorvane {

// Under the preset field: which bank the current sound comes from.
enum class PresetCaption : std::uint8_t {
    Factory,     // the reference preset has an empty name
    User,        // a user preset, values unchanged since loading or saving
    UserModified // a user preset whose values no longer match
};

const char* presetCaptionText(PresetCaption caption);

struct PaintModel {
    // The controller's normalised parameter values (getParamNormalized), by ParamId.
    ParamValues values{};
    // The selected lower page, an EditorPage.
    std::int32_t currentPage = kOpeningPage;
    // Row of kControlSpecs under the mouse, -1 for none (draws the hover ring and
    // picks the footer text).
    std::int32_t hoverIndex = -1;
    // Top-bar zone under the mouse (highlights a top button, picks the footer text).
    TopZone hoverZone = TopZone::None;
    // The preset field text as the controller shows it (UTF-8).
    std::string presetName;
    PresetCaption presetCaption = PresetCaption::Factory;
    // The step sequencer's page (hidden unless shown) and the top-bar button's lamp.
    SequencerView sequencer{};
};

// A frame of a fresh instance: default values, opening page, nothing hovered.
PaintModel defaultPaintModel();

} // namespace zorvane
