#pragma once

// The drawing seam of the editor: exactly the primitives the painting uses. All
// coordinates are logical pixels of the 1040 x 780 design surface; an
// implementation maps them onto its device with a scale transform (client size /
// design size on each axis). Cairo + Pango and GDI+ implement it.

#include <cstdint>
#include <span>
#include <string_view>

namespace zorvane {

// 0xAARRGGBB, straight (not premultiplied) alpha.
using Argb = std::uint32_t;

enum class PenStyle : std::uint8_t { Solid, Dash, Dot };

struct Pen {
    Argb colour;
    float width;
    PenStyle style = PenStyle::Solid;
};

struct Point {
    float x;
    float y;
};

struct TextStyle {
    float size; // font size in design pixels
    Argb colour;
    bool bold = false;
    bool centred = false; // horizontally; text is always centred vertically
};

class Canvas {
public:
    virtual ~Canvas() = default;

    // The whole surface in one colour.
    virtual void clear(Argb colour) = 0;
    virtual void fillRect(float x, float y, float w, float h, Argb colour) = 0;
    // UTF-8 text on one line inside the box, vertically centred, left-aligned or
    // centred, cut with an ellipsis when it does not fit. Font "Segoe UI", or the
    // system's sans-serif family where that is missing.
    virtual void drawText(std::string_view utf8, float x, float y, float w, float h, const TextStyle& style) = 0;

    virtual void drawLine(const Pen& pen, float x1, float y1, float x2, float y2) = 0;
    virtual void drawPolyline(const Pen& pen, std::span<const Point> points) = 0;
    // Ellipse inscribed in the box.
    virtual void drawEllipse(const Pen& pen, float x, float y, float w, float h) = 0;
    virtual void fillEllipse(float x, float y, float w, float h, Argb colour) = 0;
    // Arc of the ellipse inscribed in the box. Degrees, 0 pointing right, growing
    // clockwise on screen (y down); a negative sweep runs counter-clockwise.
    virtual void drawArc(const Pen& pen, float x, float y, float w, float h, float startDegrees,
                         float sweepDegrees) = 0;
    // Closed polygon, alternate (even-odd) fill rule.
    virtual void fillPolygon(std::span<const Point> points, Argb colour) = 0;

    // Drawing state stack: save, narrow the clip to a rectangle, restore (the
    // clip and pen state return to what they were at the matching save).
    virtual void save() = 0;
    virtual void clipRect(float x, float y, float w, float h) = 0;
    virtual void restore() = 0;
};

} // namespace zorvane
