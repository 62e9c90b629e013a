#include "editor/cairo/coverage_mask.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

namespace zorvane {

namespace {

// No point of a pixel square lies further than sqrt(1/2) from its centre: beyond
// this distance from an edge a pixel is wholly on one side.
constexpr float kReach = 0.70711f;

// Whole device pixels [x0, x1) x [y0, y1).
struct PixelBox {
    int x0, y0, x1, y1;
};

PixelBox boxAround(double minX, double minY, double maxX, double maxY) {
    // One pixel more on each side: an edge taken as straight across its pixel
    // may just reach a neighbour the true curve misses.
    return {static_cast<int>(std::floor(minX)) - 1, static_cast<int>(std::floor(minY)) - 1,
            static_cast<int>(std::ceil(maxX)) + 1, static_cast<int>(std::ceil(maxY)) + 1};
}

std::optional<CoverageMask> blankMask(const PixelBox& b) {
    const long long width = static_cast<long long>(b.x1) - b.x0;
    const long long height = static_cast<long long>(b.y1) - b.y0;
    if (width <= 0 || height <= 0 || width * height > kMaxCoveragePixels) return std::nullopt;
    CoverageMask m;
    m.x = b.x0;
    m.y = b.y0;
    m.width = static_cast<int>(width);
    m.height = static_cast<int>(height);
    m.stride = (m.width + 3) & ~3;
    m.bytes.assign(static_cast<std::size_t>(m.stride) * static_cast<std::size_t>(m.height), 0);
    return m;
}

std::uint8_t level(float coverage) {
    if (coverage >= 1.0f) return 255;
    if (coverage <= 0.0f) return 0;
    return static_cast<std::uint8_t>(coverage * 255.0f + 0.5f);
}

// halfPlaneCoverage, short-cut where the pixel is wholly on one side.
float edgeCoverage(float s, float nx, float ny) {
    if (s >= kReach) return 1.0f;
    if (s <= -kReach) return 0.0f;
    return halfPlaneCoverage(s, nx, ny);
}

// halfPlaneCoverage for one edge direction and any distance, with the
// direction's terms worked out once (a ring's two edges share them). The
// square's area as a function of the distance along n is the integral of its
// projection onto n: a trapezoid, level over the middle (width a - b) and rising
// linearly over b at each side (a >= b are the normal's larger and smaller
// component).
struct EdgeProfile {
    float level, outer, inverseA, inverseTwoAB;

    EdgeProfile(float nx, float ny) {
        float a = std::fabs(nx);
        float b = std::fabs(ny);
        if (a < b) std::swap(a, b);
        level = 0.5f * (a - b);
        outer = 0.5f * (a + b);
        inverseA = 1.0f / a;
        inverseTwoAB = b > 0.0f ? 1.0f / (2.0f * a * b) : 0.0f;
    }

    float coverage(float s) const {
        if (s >= outer) return 1.0f;
        if (s <= -outer) return 0.0f;
        if (s > level) { // b > 0 here: with b = 0 level equals outer
            const float t = outer - s;
            return 1.0f - t * t * inverseTwoAB;
        }
        if (s < -level) {
            const float t = outer + s;
            return t * t * inverseTwoAB;
        }
        return 0.5f + s * inverseA;
    }
};

bool finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

} // namespace

std::uint8_t CoverageMask::at(int px, int py) const {
    if (px < x || py < y || px >= x + width || py >= y + height) return 0;
    return bytes[static_cast<std::size_t>(py - y) * static_cast<std::size_t>(stride) +
                 static_cast<std::size_t>(px - x)];
}

float halfPlaneCoverage(float s, float nx, float ny) { return EdgeProfile(nx, ny).coverage(s); }

std::optional<CoverageMask> ringSectorMask(double cx, double cy, double inner, double outer, double startRadians,
                                           double sweepRadians) {
    if (!finite({cx, cy, inner, outer, startRadians, sweepRadians})) return std::nullopt;
    if (!(outer > 0.0) || !(sweepRadians > 0.0) || inner >= outer) return CoverageMask{};
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    const bool whole = sweepRadians >= kTwoPi;
    const double endRadians = startRadians + sweepRadians;
    const double innerReach = std::max(inner, 0.0);

    // The sector's bounds: its corners, and the outer circle's extremes inside it.
    double minX = cx - outer, maxX = cx + outer, minY = cy - outer, maxY = cy + outer;
    if (!whole) {
        minX = maxX = cx + outer * std::cos(startRadians);
        minY = maxY = cy + outer * std::sin(startRadians);
        const auto take = [&](double angle, double radius) {
            const double px = cx + radius * std::cos(angle);
            const double py = cy + radius * std::sin(angle);
            minX = std::min(minX, px);
            maxX = std::max(maxX, px);
            minY = std::min(minY, py);
            maxY = std::max(maxY, py);
        };
        take(endRadians, outer);
        take(startRadians, innerReach);
        take(endRadians, innerReach);
        const double quarter = std::numbers::pi / 2.0;
        for (double k = std::ceil(startRadians / quarter); k * quarter <= endRadians; k += 1.0)
            take(k * quarter, outer);
    }
    std::optional<CoverageMask> made = blankMask(boxAround(minX, minY, maxX, maxY));
    if (!made) return made;
    CoverageMask& m = *made;

    // Pixel centres relative to the circle's centre, in float: small numbers.
    const auto ox = static_cast<float>(cx - m.x);
    const auto oy = static_cast<float>(cy - m.y);
    const auto rOut = static_cast<float>(outer);
    const auto rIn = static_cast<float>(inner);
    const bool ring = rIn > 0.0f;
    const auto square = [](float v) { return v * v; };
    const float reachOut2 = square(rOut + kReach);                        // beyond: untouched
    const float fullOut2 = rOut > kReach ? square(rOut - kReach) : -1.0f; // within: inside the outer edge
    const float holeIn2 = rIn > kReach ? square(rIn - kReach) : -1.0f;    // within: in the hole
    const float fullIn2 = ring ? square(rIn + kReach) : -1.0f;            // beyond: outside the inner edge

    // The ends: radii along u0 (start) and u1 (end). Inside the start's half-plane
    // lie the angles [start, start + pi], inside the end's [end - pi, end]; the
    // sector is their intersection (sweep up to pi) or their union (beyond).
    const auto u0x = static_cast<float>(std::cos(startRadians));
    const auto u0y = static_cast<float>(std::sin(startRadians));
    const auto u1x = static_cast<float>(std::cos(endRadians));
    const auto u1y = static_cast<float>(std::sin(endRadians));
    const bool wide = sweepRadians > std::numbers::pi;
    const bool narrow = sweepRadians < std::numbers::pi / 2.0;
    const bool nearlyWhole = sweepRadians > 1.5 * std::numbers::pi;
    const auto sectorCoverage = [&](float dx, float dy) {
        const float s0 = u0x * dy - u0y * dx;
        const float s1 = dx * u1y - dy * u1x;
        if (std::fabs(s0) >= kReach && std::fabs(s1) >= kReach) {
            const bool in0 = s0 > 0.0f;
            const bool in1 = s1 > 0.0f;
            return (wide ? (in0 || in1) : (in0 && in1)) ? 1.0f : 0.0f;
        }
        const float c0 = edgeCoverage(s0, u0y, -u0x);
        const float c1 = edgeCoverage(s1, -u1y, u1x);
        // Where both ends cross one pixel: two half-planes facing each other (a
        // thin sector, or a thin gap) overlap by c0 + c1 - 1; two that nearly
        // coincide (a sweep near pi) by the smaller.
        if (!wide) return narrow ? std::max(0.0f, c0 + c1 - 1.0f) : std::min(c0, c1);
        return nearlyWhole ? std::min(1.0f, c0 + c1) : std::max(c0, c1);
    };

    const auto edgePixel = [&](float dx, float dy) {
        const float d = std::sqrt(dx * dx + dy * dy);
        const float toOuter = rOut - d;
        const float toInner = rIn - d;
        // Wholly inside or outside both edges: no direction needed.
        if (toOuter <= -kReach) return 0.0f;
        const bool pastInner = !ring || toInner <= -kReach;
        if (toOuter >= kReach && pastInner) return 1.0f;
        const float inverse = d > 1e-6f ? 1.0f / d : 0.0f;
        const EdgeProfile edge(d > 1e-6f ? dx * inverse : 1.0f, dy * inverse);
        float c = edge.coverage(toOuter);
        if (!pastInner) c -= edge.coverage(toInner);
        return c;
    };

    for (int j = 0; j < m.height; ++j) {
        const float dy = static_cast<float>(j) + 0.5f - oy;
        const float dy2 = dy * dy;
        if (dy2 >= reachOut2) continue;
        std::uint8_t* row = m.bytes.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(m.stride);
        // The columns whose centre lies within `r2` (a squared radius) of the
        // centre: [first, last], empty (first > last) when the row misses it.
        struct Span {
            int first = 0, last = -1;
        };
        const auto within = [&](float r2) {
            Span s;
            if (r2 <= dy2) return s;
            const float half = std::sqrt(r2 - dy2);
            s.first = std::max(0, static_cast<int>(std::ceil(ox - 0.5f - half)));
            s.last = std::min(m.width - 1, static_cast<int>(std::floor(ox - 0.5f + half)));
            return s;
        };
        // Nested from the outside in: pixels the shape may touch; pixels wholly
        // inside the outer edge; pixels the inner edge may touch; pixels wholly
        // in the hole. Wholly covered: the second less the third.
        const Span reach = within(reachOut2);
        const Span insideOuter = within(fullOut2);
        const Span nearInner = within(fullIn2);
        const Span hole = within(holeIn2);

        const auto edgeRun = [&](int first, int last) {
            for (int i = first; i <= last; ++i) {
                const float dx = static_cast<float>(i) + 0.5f - ox;
                float c = edgePixel(dx, dy);
                if (c <= 0.0f) continue;
                if (!whole) c *= sectorCoverage(dx, dy);
                row[i] = level(c);
            }
        };
        const auto fullRun = [&](int first, int last) {
            if (first > last) return;
            if (whole) {
                std::fill(row + first, row + last + 1, std::uint8_t{255});
                return;
            }
            for (int i = first; i <= last; ++i)
                row[i] = level(sectorCoverage(static_cast<float>(i) + 0.5f - ox, dy));
        };

        // Left to right: edge, full, inner edge, hole, inner edge, full, edge.
        int next = reach.first;
        const auto emit = [&](int first, int last, bool covered) {
            if (first > last) return;
            edgeRun(next, first - 1);
            if (covered) fullRun(first, last);
            next = last + 1;
        };
        if (nearInner.first > nearInner.last) {
            emit(insideOuter.first, insideOuter.last, true);
        } else {
            emit(insideOuter.first, std::min(insideOuter.last, nearInner.first - 1), true);
            emit(hole.first, hole.last, false);
            emit(std::max(insideOuter.first, nearInner.last + 1), insideOuter.last, true);
        }
        edgeRun(next, reach.last);
    }
    return made;
}

std::optional<CoverageMask> segmentMask(double x1, double y1, double x2, double y2, double width) {
    if (!finite({x1, y1, x2, y2, width})) return std::nullopt;
    const double length = std::hypot(x2 - x1, y2 - y1);
    if (!(length > 0.0) || !(width > 0.0)) return CoverageMask{};
    const double tx = (x2 - x1) / length;
    const double ty = (y2 - y1) / length;
    const double hx = -ty * width / 2.0; // half the width, across
    const double hy = tx * width / 2.0;
    std::optional<CoverageMask> made =
        blankMask(boxAround(std::min(x1, x2) - std::fabs(hx), std::min(y1, y2) - std::fabs(hy),
                            std::max(x1, x2) + std::fabs(hx), std::max(y1, y2) + std::fabs(hy)));
    if (!made) return made;
    CoverageMask& m = *made;

    const auto ax = static_cast<float>(x1 - m.x);
    const auto ay = static_cast<float>(y1 - m.y);
    const auto fx = static_cast<float>(tx);
    const auto fy = static_cast<float>(ty);
    const auto len = static_cast<float>(length);
    const auto half = static_cast<float>(width / 2.0);
    for (int j = 0; j < m.height; ++j) {
        std::uint8_t* row = m.bytes.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(m.stride);
        const float dy = static_cast<float>(j) + 0.5f - ay;
        for (int i = 0; i < m.width; ++i) {
            const float dx = static_cast<float>(i) + 0.5f - ax;
            const float along = dx * fx + dy * fy;
            const float across = dy * fx - dx * fy; // along (-ty, tx)
            // Between the two ends, and between the two sides: each a slab of two
            // parallel half-planes.
            const float inLength = edgeCoverage(len - along, fx, fy) - edgeCoverage(-along, fx, fy);
            if (inLength <= 0.0f) continue;
            const float inWidth = edgeCoverage(half - across, -fy, fx) - edgeCoverage(-half - across, -fy, fx);
            if (inWidth <= 0.0f) continue;
            row[i] = level(inLength * inWidth);
        }
    }
    return made;
}

} // namespace zorvane
