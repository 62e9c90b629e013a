#include "editor/editor_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace zorvane {
namespace {

constexpr Argb kBlack = 0xff000000;
constexpr Argb kRed = 0xffff0000;
constexpr Argb kBlue = 0xff0000ff;

int colourDistance(Argb a, Argb b) {
    int d = 0;
    for (int shift : {16, 8, 0})
        d = std::max(d, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return d;
}

bool near(Argb a, Argb b) { return colourDistance(a, b) <= 8; }

using Frame = std::unique_ptr<RasterFrame>;

// Draws on a black device of the given size through a fresh canvas of this
// platform's drawing backend.
Frame draw(int width, int height, const std::function<void(Canvas&)>& body) {
    Frame frame = makeRasterFrame(width, height);
    if (!frame || !frame->draw([&](Canvas& canvas) {
            canvas.clear(kBlack);
            body(canvas);
        }))
        throw std::runtime_error("the drawing backend made no frame");
    return frame;
}

Frame drawDesign(const std::function<void(Canvas&)>& body) { return draw(1040, 780, body); }

TEST(Canvas, ArcAnglesRunClockwiseOnScreenFromTheRight) {
    const Pen pen{kRed, 4.0f};
    // Centre (200, 200), radius 100; probes on the circle by angle (0 right, 90 down).
    const auto lit = [](const Frame& f, double degrees) {
        const double a = degrees * 3.14159265358979323846 / 180.0;
        return near(
            f->pixel(static_cast<int>(200.0 + 100.0 * std::cos(a)), static_cast<int>(200.0 + 100.0 * std::sin(a))),
            kRed);
    };
    struct Case {
        float start, sweep;
        std::vector<double> litAt, darkAt;
    };
    const Case cases[] = {
        {0, 90, {20, 45, 70}, {-45, 180, 110}},
        {0, -90, {-20, -45, -70}, {45, 180}},
        {135, 270, {160, 180, 270, 370, 390}, {60, 90, 120}}, // a knob track: open at the bottom
        {-90, 45, {-70}, {-20, 0, -120}},
        {270, 0, {}, {270}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " sweep " << c.sweep);
        const Frame f = drawDesign([&](Canvas& k) { k.drawArc(pen, 100, 100, 200, 200, c.start, c.sweep); });
        for (double a : c.litAt)
            EXPECT_TRUE(lit(f, a)) << "at " << a;
        for (double a : c.darkAt)
            EXPECT_FALSE(lit(f, a)) << "at " << a;
    }
}

TEST(Canvas, ArcFollowsAFlatBox) {
    // Ellipse 200 x 100 around (200, 150): the arc's top is at y 100, its right end at x 300.
    const Frame f = drawDesign([](Canvas& k) { k.drawArc({kRed, 4.0f}, 100, 100, 200, 100, 180, 180); });
    EXPECT_TRUE(near(f->pixel(200, 100), kRed));
    EXPECT_TRUE(near(f->pixel(299, 149), kRed));
    EXPECT_FALSE(near(f->pixel(200, 199), kRed));
}

TEST(Canvas, PolygonUsesTheAlternateFillRule) {
    // Outer and inner square traced the same way round: non-zero winding would fill the hole.
    const std::array<Point, 10> pts{{{100, 100},
                                     {300, 100},
                                     {300, 300},
                                     {100, 300},
                                     {100, 100},
                                     {150, 150},
                                     {250, 150},
                                     {250, 250},
                                     {150, 250},
                                     {150, 150}}};
    const Frame f = drawDesign([&](Canvas& k) { k.fillPolygon(pts, kRed); });
    EXPECT_TRUE(near(f->pixel(120, 200), kRed));
    EXPECT_TRUE(near(f->pixel(200, 280), kRed));
    EXPECT_TRUE(near(f->pixel(200, 200), kBlack));
    EXPECT_TRUE(near(f->pixel(350, 200), kBlack));
}

TEST(Canvas, PenStylesLeaveGaps) {
    const auto coverage = [](PenStyle style) {
        const Frame f = drawDesign([&](Canvas& k) { k.drawLine({kRed, 2.0f, style}, 0, 50, 400, 50); });
        int lit = 0;
        for (int x = 0; x < 400; ++x)
            lit += near(f->pixel(x, 49), kRed) ? 1 : 0;
        return lit / 400.0;
    };
    EXPECT_GT(coverage(PenStyle::Solid), 0.97);
    const double dash = coverage(PenStyle::Dash);
    const double dot = coverage(PenStyle::Dot);
    EXPECT_GT(dash, 0.6);
    EXPECT_LT(dash, 0.85);
    EXPECT_GT(dot, 0.35);
    EXPECT_LT(dot, 0.6);
}

TEST(Canvas, ClipIsUndoneByRestore) {
    const Frame f = drawDesign([](Canvas& k) {
        k.save();
        k.clipRect(0, 0, 100, 100);
        k.fillRect(0, 0, 400, 400, kRed);
        k.restore();
        k.fillRect(200, 200, 50, 50, kBlue);
    });
    EXPECT_TRUE(near(f->pixel(50, 50), kRed));
    EXPECT_TRUE(near(f->pixel(150, 150), kBlack));
    EXPECT_TRUE(near(f->pixel(220, 220), kBlue));
}

TEST(Canvas, DesignSurfaceStretchesToTheDevice) {
    struct Case {
        int width, height;
        int insideX, insideY, outsideX, outsideY;
    };
    // fillRect (100, 100, 20, 20) in design pixels.
    const Case cases[] = {
        {1040, 780, 110, 110, 125, 110},
        {2080, 1560, 230, 230, 245, 230},
        {1300, 975, 140, 140, 152, 140},
        {1040, 390, 110, 55, 110, 65}, // squeezed vertically only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const Frame f = draw(c.width, c.height, [](Canvas& k) { k.fillRect(100, 100, 20, 20, kRed); });
        EXPECT_TRUE(near(f->pixel(c.insideX, c.insideY), kRed));
        EXPECT_TRUE(near(f->pixel(c.outsideX, c.outsideY), kBlack));
    }
}

TEST(Canvas, EllipsesFillAndOutline) {
    const Frame filled = drawDesign([](Canvas& k) { k.fillEllipse(100, 100, 200, 100, kRed); });
    EXPECT_TRUE(near(filled->pixel(200, 150), kRed));
    EXPECT_TRUE(near(filled->pixel(103, 149), kRed));
    EXPECT_TRUE(near(filled->pixel(110, 105), kBlack)); // the box's corner lies outside
    const Frame ring = drawDesign([](Canvas& k) { k.drawEllipse({kRed, 3.0f}, 100, 100, 200, 100); });
    EXPECT_TRUE(near(ring->pixel(200, 150), kBlack));
    EXPECT_TRUE(near(ring->pixel(200, 100), kRed));
    EXPECT_TRUE(near(ring->pixel(299, 149), kRed));
}

TEST(Canvas, PolylineStaysOpen) {
    const std::array<Point, 3> pts{{{100, 100}, {300, 100}, {300, 300}}};
    const Frame f = drawDesign([&](Canvas& k) { k.drawPolyline({kRed, 4.0f}, pts); });
    EXPECT_TRUE(near(f->pixel(200, 100), kRed));
    EXPECT_TRUE(near(f->pixel(300, 200), kRed));
    EXPECT_TRUE(near(f->pixel(200, 200), kBlack)); // no closing segment back to the start
}

struct Ink {
    int count = 0;
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    double sumX = 0, sumY = 0;
};

Ink inkOf(const Frame& f) {
    Ink ink;
    for (int y = 0; y < f->height(); ++y)
        for (int x = 0; x < f->width(); ++x)
            if (colourDistance(f->pixel(x, y), kBlack) > 60) {
                ++ink.count;
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
                ink.sumX += x;
                ink.sumY += y;
            }
    return ink;
}

TEST(Canvas, TextIsCentredVerticallyAndAlignedAsAsked) {
    const auto text = [](bool centred) {
        return inkOf(drawDesign([&](Canvas& k) {
            k.drawText("HHHHHH", 100, 100, 300, 60, {20, 0xffffffff, true, centred});
        }));
    };
    const Ink left = text(false);
    const Ink mid = text(true);
    ASSERT_GT(left.count, 50);
    ASSERT_GT(mid.count, 50);
    EXPECT_LE(left.minX, 104);
    EXPECT_GE(left.minX, 100);
    EXPECT_NEAR(mid.sumX / mid.count, 250.0, 3.0);
    // Capital H sits on the line's middle give or take the descender space.
    EXPECT_NEAR(left.sumY / left.count, 130.0, 4.0);
    EXPECT_GT(left.minY, 100);
    EXPECT_LT(left.maxY, 160);
}

TEST(Canvas, TextStretchesWithTheSurfaceOnEachAxis) {
    const auto ink = [](int width, int height) {
        return inkOf(draw(width, height, [](Canvas& k) {
            k.drawText("MONOPHONIC ACID", 100, 100, 400, 60, {24, 0xffffffff, true, false});
        }));
    };
    const Ink full = ink(1040, 780);
    const Ink squeezed = ink(1040, 390); // half height, same width
    const Ink half = ink(520, 390);
    ASSERT_GT(full.count, 100);
    const int fullWidth = full.maxX - full.minX;
    const int fullHeight = full.maxY - full.minY;
    EXPECT_NEAR(squeezed.maxX - squeezed.minX, fullWidth, 3);
    EXPECT_NEAR(squeezed.maxY - squeezed.minY, fullHeight / 2.0, 2);
    EXPECT_NEAR(half.maxX - half.minX, fullWidth / 2.0, 3);
    EXPECT_NEAR(half.maxY - half.minY, fullHeight / 2.0, 2);
}

TEST(Canvas, LongTextIsCutAtTheEndAndStaysInItsBox) {
    const Ink ink = inkOf(drawDesign([](Canvas& k) {
        k.drawText("A VERY LONG PRESET NAME THAT CANNOT FIT", 100, 100, 80, 20, {12, 0xffffffff, false, true});
    }));
    ASSERT_GT(ink.count, 20);
    // The start of the text shows (centring an overflowing line would cut it at both ends).
    EXPECT_LE(ink.minX, 103);
    EXPECT_LE(ink.maxX, 180);
    EXPECT_GE(ink.minY, 100);
    EXPECT_LE(ink.maxY, 120);
}

TEST(Canvas, PartlyTransparentColoursBlend) {
    const Frame f = drawDesign([](Canvas& k) { k.fillRect(0, 0, 100, 100, 0x80ff0000); });
    const Argb p = f->pixel(50, 50);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xff), 128, 2);
    EXPECT_EQ(p & 0xffff, 0u);
}

} // namespace
} // namespace zorvane
