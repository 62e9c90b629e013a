#pragma once

// The editor frame of an earlier revision of this code, for the editor benchmark
// to draw beside today's in the same run. That revision's painter, canvas and
// tables are compiled from its own source tree under a namespace of their own
// (bench/CMakeLists.txt), so they cannot meet today's symbols; this C interface
// is all the two builds share.

#include <cstdint>

typedef struct _cairo cairo_t;

extern "C" {

struct ZorvaneBaselineFrame {
    const double* values; // normalised, by parameter ID
    std::int32_t valueCount;
    std::int32_t page;
    std::int32_t hoverIndex;
    std::int32_t hoverZone;
    const char* presetName; // UTF-8
};

// Paints the frame through the earlier revision's Cairo canvas onto `cr`, a device
// of width x height pixels. False when that revision's parameter count differs
// (the values could not be handed over as they are).
bool zorvaneBaselinePaint(cairo_t* cr, int width, int height, const ZorvaneBaselineFrame* frame);

// The build of this revision the frame comes from: the source tree's path.
const char* zorvaneBaselineSource();
}
