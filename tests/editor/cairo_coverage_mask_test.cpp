// The closed-form coverage of round shapes and segments against the area each
// pixel really has inside the shape, counted on a fine grid of sample points.
#include "editor/cairo/coverage_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace zorvane {
namespace {

constexpr double kPi = std::numbers::pi;

// The share of pixel (px, py) inside `inside`, from 32 x 32 sample points: within
// 1/64 of the true area for a straight edge.
double sampledCoverage(int px, int py, const std::function<bool(double, double)>& inside) {
    constexpr int kSamples = 32;
    int in = 0;
    for (int a = 0; a < kSamples; ++a)
        for (int b = 0; b < kSamples; ++b)
            in += inside(px + (a + 0.5) / kSamples, py + (b + 0.5) / kSamples) ? 1 : 0;
    return static_cast<double>(in) / (kSamples * kSamples);
}

struct Agreement {
    double worstPixel = 0.0; // largest difference of one pixel's coverage
    double area = 0.0;       // the mask's total coverage, in pixels
    double sampledArea = 0.0;
};

// Every pixel of the mask's box and a margin of two around it.
Agreement compare(const CoverageMask& m, const std::function<bool(double, double)>& inside) {
    Agreement a;
    for (int y = m.y - 2; y < m.y + m.height + 2; ++y)
        for (int x = m.x - 2; x < m.x + m.width + 2; ++x) {
            const double ours = m.at(x, y) / 255.0;
            const double sampled = sampledCoverage(x, y, inside);
            a.worstPixel = std::max(a.worstPixel, std::fabs(ours - sampled));
            a.area += ours;
            a.sampledArea += sampled;
        }
    return a;
}

TEST(HalfPlaneCoverage, IsTheAreaOfThePixelOnTheInnerSide) {
    const double d = std::sqrt(0.5);
    struct Case {
        double s, nx, ny, area;
    };
    const Case cases[] = {
        {0.0, 1.0, 0.0, 0.5},  {0.25, 1.0, 0.0, 0.75},   {-0.25, 0.0, -1.0, 0.25}, {0.5, 1.0, 0.0, 1.0},
        {-0.5, 1.0, 0.0, 0.0}, {0.0, d, d, 0.5},         {d / 2, d, d, 0.875},     {-d / 2, -d, d, 0.125},
        {d, d, -d, 1.0},       {0.05, 0.6, 0.8, 0.5625}, {0.4, 0.6, 0.8, 0.90625}, {-0.4, -0.8, 0.6, 0.09375},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "s " << c.s << " n (" << c.nx << ", " << c.ny << ")");
        const auto f = [](double v) { return static_cast<float>(v); };
        const double ours = halfPlaneCoverage(f(c.s), f(c.nx), f(c.ny));
        EXPECT_NEAR(ours, c.area, 1e-6);
        EXPECT_NEAR(
            ours, sampledCoverage(0, 0, [&](double x, double y) { return (x - 0.5) * c.nx + (y - 0.5) * c.ny <= c.s; }),
            0.016);
        // The two sides of an edge share the pixel between them.
        EXPECT_NEAR(ours + halfPlaneCoverage(f(-c.s), f(c.nx), f(c.ny)), 1.0, 1e-6);
    }
}

TEST(RingSectorMask, MatchesTheSampledAreaOfDiscsRingsAndArcs) {
    struct Case {
        const char* what;
        double cx, cy, inner, outer, start, sweep;
    };
    const Case cases[] = {
        {"disc off the pixel grid", 100.3, 100.7, -1.0, 20.25, 0.0, 2 * kPi},
        {"ring, 3 px", 100.5, 100.5, 27.5, 30.5, 0.0, 2 * kPi},
        {"ring, 1 px", 100.5, 100.5, 36.5, 37.5, 0.0, 2 * kPi},
        {"knob track: 135 deg over 270", 100.0, 100.0, 27.5, 30.5, 0.75 * kPi, 1.5 * kPi},
        {"first quarter", 100.0, 100.0, 27.5, 30.5, 0.0, 0.5 * kPi},
        {"sliver", 100.0, 100.0, 27.5, 30.5, 0.3, 0.05},
        {"sliver under a pixel wide", 100.0, 100.0, 26.0, 32.0, 1.1, 0.02},
        {"just under half", 100.0, 100.0, 27.5, 30.5, 0.2, kPi - 0.01},
        {"all but a gap", 100.0, 100.0, 27.5, 30.5, 0.2, 2 * kPi - 0.05},
        {"starting above, negative angle", 100.0, 100.0, 20.0, 24.0, -0.5 * kPi, 0.25 * kPi},
        {"large, off the grid", 130.25, 120.5, 106.0, 112.0, 0.75 * kPi, 1.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto inside = [&](double x, double y) {
            const double r = std::hypot(x - c.cx, y - c.cy);
            if (!(r > c.inner && r < c.outer)) return false;
            if (c.sweep >= 2 * kPi) return true;
            double t = std::fmod(std::atan2(y - c.cy, x - c.cx) - c.start, 2 * kPi);
            if (t < 0) t += 2 * kPi;
            return t <= c.sweep;
        };
        const std::optional<CoverageMask> m = ringSectorMask(c.cx, c.cy, c.inner, c.outer, c.start, c.sweep);
        ASSERT_TRUE(m);
        ASSERT_FALSE(m->empty());
        const Agreement a = compare(*m, inside);
        EXPECT_LE(a.worstPixel, 0.04);
        EXPECT_NEAR(a.area, a.sampledArea, 0.5 + 0.002 * a.sampledArea);
    }
}

TEST(SegmentMask, MatchesTheSampledAreaOfThickSegments) {
    struct Case {
        const char* what;
        double x1, y1, x2, y2, width;
    };
    const Case cases[] = {
        {"knob pointer", 110.4, 95.2, 118.9, 88.7, 2.3},
        {"horizontal, on pixel edges", 10.0, 20.0, 60.0, 20.0, 2.0},
        {"vertical hairline", 30.5, 5.0, 30.5, 45.0, 1.0},
        {"steep, reversed", 60.0, 70.0, 52.0, 20.0, 4.6},
        {"shorter than it is wide", 40.0, 40.0, 40.7, 40.4, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double length = std::hypot(c.x2 - c.x1, c.y2 - c.y1);
        const double tx = (c.x2 - c.x1) / length;
        const double ty = (c.y2 - c.y1) / length;
        const auto inside = [&](double x, double y) {
            const double along = (x - c.x1) * tx + (y - c.y1) * ty;
            const double across = (y - c.y1) * tx - (x - c.x1) * ty;
            return along >= 0.0 && along <= length && std::fabs(across) <= c.width / 2.0;
        };
        const std::optional<CoverageMask> m = segmentMask(c.x1, c.y1, c.x2, c.y2, c.width);
        ASSERT_TRUE(m);
        const Agreement a = compare(*m, inside);
        // Exact along each side; where two sides cross one pixel the two shares
        // are multiplied, which is close but not the area.
        EXPECT_LE(a.worstPixel, 0.08);
        EXPECT_NEAR(a.area, a.sampledArea, 0.5 + 0.002 * a.sampledArea);
    }
}

TEST(CoverageMasks, EmptyShapesDrawNothingAndUnusableOnesAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Nothing to draw: a mask with no pixels.
    for (const std::optional<CoverageMask>& m :
         {ringSectorMask(50, 50, 10, 10, 0, kPi), ringSectorMask(50, 50, 12, 10, 0, kPi),
          ringSectorMask(50, 50, 5, 10, 1.0, 0.0), ringSectorMask(50, 50, 5, 10, 1.0, -0.5),
          ringSectorMask(50, 50, -1, 0, 0, 2 * kPi), segmentMask(5, 5, 5, 5, 2), segmentMask(5, 5, 9, 9, 0)}) {
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->empty());
    }
    // No mask: the caller must draw some other way.
    EXPECT_FALSE(ringSectorMask(nan, 50, 5, 10, 0, kPi));
    EXPECT_FALSE(ringSectorMask(50, 50, 5, inf, 0, kPi));
    EXPECT_FALSE(ringSectorMask(50, 50, 5, 10, nan, kPi));
    EXPECT_FALSE(segmentMask(0, 0, inf, 0, 2));
    EXPECT_FALSE(ringSectorMask(0, 0, -1, 1e5, 0, 2 * kPi)); // far more pixels than any window
    EXPECT_FALSE(segmentMask(0, 0, 3e4, 3e4, 3e4));
}

TEST(CoverageMasks, RowsAreAlignedAndPixelsOutsideTheBoxAreUncovered) {
    const std::optional<CoverageMask> m = ringSectorMask(20.5, 30.5, 4.0, 7.0, 0.0, 2 * kPi);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->stride % 4, 0);
    EXPECT_GE(m->stride, m->width);
    EXPECT_EQ(m->bytes.size(), static_cast<std::size_t>(m->stride) * static_cast<std::size_t>(m->height));
    EXPECT_EQ(m->at(20, 30), 0);          // the hole
    EXPECT_EQ(m->at(26, 30), 255);        // the band, 5.5 px right of the centre
    EXPECT_EQ(m->at(m->x - 1, m->y), 0);  // beside the box
    EXPECT_EQ(m->at(m->x, m->y - 50), 0); // far above it
}

} // namespace
} // namespace zorvane
