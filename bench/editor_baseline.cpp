// Built against the earlier revision's headers (its src/ comes first on the
// include path), with every name of its namespace renamed.
#include "editor/cairo/cairo_canvas.h"
#include "editor/painter.h"

#include "editor_baseline.h"

#include <cstddef>

extern "C" bool zorvaneBaselinePaint(cairo_t* cr, int width, int height, const ZorvaneBaselineFrame* frame) {
    using namespace zorvane;
    if (frame->valueCount != static_cast<std::int32_t>(kParamCount)) return false;
    PaintModel model = defaultPaintModel();
    for (std::size_t i = 0; i < kParamCount; ++i)
        model.values[i] = frame->values[i];
    model.currentPage = frame->page;
    model.hoverIndex = frame->hoverIndex;
    model.hoverZone = static_cast<TopZone>(frame->hoverZone);
    model.presetName = frame->presetName;
    CairoCanvas canvas(cr, width, height);
    paint(canvas, model);
    return true;
}

extern "C" const char* zorvaneBaselineSource() { return ZORVANE_BASELINE_SOURCE; }
