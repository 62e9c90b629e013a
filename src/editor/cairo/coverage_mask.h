#pragma once

// Anti-aliased coverage of the editor's round shapes (discs, rings, arcs of a
// ring with square-cut ends) and of straight thick segments, worked out pixel by
// pixel in closed form. A general path rasterizer first flattens a circle into
// dozens of edges and then samples every pixel row many times; the knobs are
// nothing but circles, bands and short segments, whose covered area per pixel
// follows from the distance to an edge and the edge's direction. Each pixel's
// coverage is the area of the pixel square inside the shape, with every edge
// taken as straight across the pixel (curvature changes that by well under one
// step of 255 for radii above a few pixels); where two edges cross one pixel (a
// corner of an arc's end) their two shares are combined, close to the area but
// not exactly it.
//
// Device pixels: pixel (i, j) is the unit square from (i, j) to (i + 1, j + 1).

#include <cstdint>
#include <optional>
#include <vector>

namespace zorvane {

// 8-bit coverage of the device pixels of a box: 0 untouched, 255 fully covered.
// Rows are `stride` bytes apart, a multiple of 4 (as image libraries want).
struct CoverageMask {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> bytes;

    bool empty() const { return width <= 0 || height <= 0; }
    // The coverage of device pixel (px, py); 0 outside the box.
    std::uint8_t at(int px, int py) const;
};

// The fraction of the unit pixel square centred on the origin that lies in the
// half-plane {q : q . n <= s}; (nx, ny) is a unit vector.
float halfPlaneCoverage(float s, float nx, float ny);

// Boxes of more pixels than this are not built: the caller draws the shape
// another way.
inline constexpr long long kMaxCoveragePixels = 1LL << 22;

// The ring between radii `inner` and `outer` around (cx, cy) (inner <= 0: the
// disc), cut to the sector that starts at `startRadians` (0 pointing right,
// growing clockwise on screen, y down) and runs `sweepRadians` clockwise; a sweep
// of 2 pi or more is the whole ring. The sector's ends are cut along the radii,
// as a stroked arc's square (butt) ends are. Nothing (an empty mask) for an
// empty shape; no mask for a non-finite or too large one.
std::optional<CoverageMask> ringSectorMask(double cx, double cy, double inner, double outer, double startRadians,
                                           double sweepRadians);

// The segment from (x1, y1) to (x2, y2), `width` wide, with square-cut ends (a
// stroked line's butt caps). Empty for a zero length or width; no mask for a
// non-finite or too large one.
std::optional<CoverageMask> segmentMask(double x1, double y1, double x2, double y2, double width);

} // namespace zorvane
