#pragma once

// The Canvas on Cairo, with Pango for text: anti-aliased shapes and text, the
// design surface stretched onto the device by a scale transform.

#include "editor/cairo/coverage_mask.h"
#include "editor/canvas.h"

#include <optional>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoAttrList PangoAttrList;

namespace zorvane {

class CairoCanvas final : public Canvas {
public:
    // Draws through `cr` (not owned) onto a device of deviceWidth x deviceHeight
    // pixels; the 1040 x 780 design fills it. The context's state is saved here and
    // restored by the destructor. The canvas is one frame: nothing it makes
    // outlives it.
    CairoCanvas(cairo_t* cr, double deviceWidth, double deviceHeight);
    ~CairoCanvas() override;
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;

    void clear(Argb colour) override;
    void fillRect(float x, float y, float w, float h, Argb colour) override;
    void drawText(std::string_view utf8, float x, float y, float w, float h, const TextStyle& style) override;
    void drawLine(const Pen& pen, float x1, float y1, float x2, float y2) override;
    void drawPolyline(const Pen& pen, std::span<const Point> points) override;
    void drawEllipse(const Pen& pen, float x, float y, float w, float h) override;
    void fillEllipse(float x, float y, float w, float h, Argb colour) override;
    void drawArc(const Pen& pen, float x, float y, float w, float h, float startDegrees, float sweepDegrees) override;
    void fillPolygon(std::span<const Point> points, Argb colour) override;
    void save() override;
    void clipRect(float x, float y, float w, float h) override;
    void restore() override;

    // The font family text is drawn with: "Segoe UI" when installed, else "sans-serif".
    static const char* fontFamily();

private:
    void setSource(Argb colour);
    void setPen(const Pen& pen);
    // Strokes or fills the current path.
    void stroke(const Pen& pen);
    void fill(Argb colour);
    void ellipsePath(float x, float y, float w, float h);
    void arcPath(float x, float y, float w, float h, double startDegrees, double sweepDegrees);
    // The frame's one text layout, its font set to `style`.
    PangoLayout* textLayout(const TextStyle& style);
    // Draws text that needs no layout, as the layout would; false (nothing drawn)
    // for any other.
    bool drawFittingText(std::string_view text, float x, float y, float w, float h, const TextStyle& style);

    // Circles, rings and arcs of a ring, and solid straight lines, are drawn from
    // their exact coverage (coverage_mask.h) while circles stay circles on the
    // device. Each returns false when the shape must be drawn as a path instead.
    bool paintCoverage(const CoverageMask& mask, int shiftX, int shiftY, Argb colour);
    bool paintRound(float x, float y, float w, float h, double innerRadius, double outerRadius, double startDegrees,
                    double sweepDegrees, Argb colour);
    bool strokeRound(const Pen& pen, float x, float y, float w, float h, double startDegrees, double sweepDegrees);

    struct UniformScale {
        double scale, dx, dy; // device = scale * design + (dx, dy)
    };
    // A round shape in device pixels, its centre's place within its pixel included.
    struct RoundKey {
        double inner, outer, start, sweep, fractionX, fractionY;
        bool operator==(const RoundKey&) const = default;
    };
    struct RoundMask {
        RoundKey key;
        double wholeX, wholeY; // the centre's whole pixels when the mask was made
        CoverageMask mask;
    };
    static constexpr std::size_t kMaxRoundMasks = 64;

    cairo_t* cr_;
    int saveDepth_ = 0;
    std::optional<UniformScale> uniform_; // none while the axes stretch differently
    std::vector<RoundMask> roundMasks_;   // this frame's, to draw the same shape again
    // Made with the first text and used for all texts of the frame.
    PangoContext* textContext_ = nullptr;
    PangoLayout* layout_ = nullptr;
    PangoAttrList* textAttributes_ = nullptr; // the layout's font, for text shaped without it
    float layoutSize_ = 0.0f;
    bool layoutBold_ = false;
};

} // namespace zorvane
