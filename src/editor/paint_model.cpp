#include "editor/paint_model.h"

#include "params/param_specs.h"

namespace zorvane {

const char* presetCaptionText(PresetCaption caption) {
    switch (caption) {
    case PresetCaption::Factory: return "FACTORY PRESET";
    case PresetCaption::User: return "USER PRESET";
    case PresetCaption::UserModified: return "USER PRESET *";
    }
    return "";
}

PaintModel defaultPaintModel() {
    PaintModel model;
    model.values = normalizedDefaults();
    return model;
}

} // namespace zorvane
