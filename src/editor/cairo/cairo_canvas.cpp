#include "editor/cairo/cairo_canvas.h"

#include "editor/cairo/coverage_mask.h"
#include "editor/control_specs.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <strings.h>
#include <vector>

namespace zorvane {

namespace {

constexpr double kDegreesToRadians = std::numbers::pi / 180.0;
constexpr double kFullTurn = 2.0 * std::numbers::pi;

bool printableAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

bool familyInstalled(const char* wanted) {
    PangoFontMap* map = pango_cairo_font_map_get_default(); // owned by Pango
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(map, &families, &count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
        found = strcasecmp(pango_font_family_get_name(families[i]), wanted) == 0;
    g_free(families);
    return found;
}

} // namespace

const char* CairoCanvas::fontFamily() {
    // Fontconfig would silently substitute a missing family; ask once whether the
    // design's family is really there.
    static const char* const family = familyInstalled("Segoe UI") ? "Segoe UI" : "sans-serif";
    return family;
}

CairoCanvas::CairoCanvas(cairo_t* cr, double deviceWidth, double deviceHeight) : cr_(cr) {
    cairo_save(cr_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
    cairo_scale(cr_, deviceWidth / kDesignWidth, deviceHeight / kDesignHeight);
    // The transform stays as set here for the canvas's life (save and restore
    // leave it alone), so whether circles stay circles is decided once.
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    if (m.xy == 0.0 && m.yx == 0.0 && m.xx > 0.0 && m.xx == m.yy) uniform_ = {m.xx, m.x0, m.y0};
}

CairoCanvas::~CairoCanvas() {
    while (saveDepth_ > 0)
        restore();
    if (textAttributes_) pango_attr_list_unref(textAttributes_);
    if (layout_) g_object_unref(layout_);
    if (textContext_) g_object_unref(textContext_);
    cairo_restore(cr_);
}

PangoLayout* CairoCanvas::textLayout(const TextStyle& style) {
    if (!layout_) {
        // Under the canvas's own transform: drawing never nests transforms around text.
        textContext_ = pango_cairo_create_context(cr_);
        // Under a stretch that differs between the axes Pango would place glyphs for
        // one axis and draw them for the other (letters run into each other). Lay the
        // text out in design units instead and let Cairo stretch the outlines.
        cairo_matrix_t ctm;
        cairo_get_matrix(cr_, &ctm);
        if (std::fabs(std::fabs(ctm.xx) - std::fabs(ctm.yy)) > 1e-9 || ctm.xy != 0.0 || ctm.yx != 0.0)
            pango_context_set_matrix(textContext_, nullptr);
        // Unhinted metrics: the layout then scales with the design instead of snapping
        // to whole device pixels at each size.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(textContext_, options);
        cairo_font_options_destroy(options);
        layout_ = pango_layout_new(textContext_);
        pango_layout_set_single_paragraph_mode(layout_, TRUE);
        pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_END);
    }
    if (layoutSize_ != style.size || layoutBold_ != style.bold) {
        PangoFontDescription* font = pango_font_description_new();
        pango_font_description_set_family(font, fontFamily());
        pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
        pango_layout_set_font_description(layout_, font);
        // The same font for text shaped without the layout.
        if (textAttributes_) pango_attr_list_unref(textAttributes_);
        textAttributes_ = pango_attr_list_new();
        pango_attr_list_insert(textAttributes_, pango_attr_font_desc_new(font));
        pango_font_description_free(font);
        layoutSize_ = style.size;
        layoutBold_ = style.bold;
    }
    return layout_;
}

bool CairoCanvas::drawFittingText(std::string_view text, float x, float y, float w, float h, const TextStyle& style) {
    // Nearly every text here is a short ASCII label that fits its box. Such a
    // line needs none of what a layout adds (line breaking, bidirectional
    // reordering, the ellipsis), only the items and glyphs a layout would make of
    // it, drawn where the layout would draw them: the layout's own steps, with
    // its arithmetic in Pango units, so the glyphs land on the same pixels.
    if (!printableAscii(text)) return false;
    textLayout(style);
    const int length = static_cast<int>(text.size());
    GList* items = pango_itemize(textContext_, text.data(), 0, length, textAttributes_, nullptr);
    PangoShapeFlags flags = PANGO_SHAPE_NONE;
    if (pango_context_get_round_glyph_positions(textContext_)) flags = PANGO_SHAPE_ROUND_POSITIONS;

    struct Run {
        PangoFont* font;
        PangoGlyphString* glyphs;
    };
    std::vector<Run> runs;
    int lineWidth = 0;
    int top = 0, bottom = 0; // of the line's logical box, from the baseline
    for (GList* i = items; i != nullptr; i = i->next) {
        auto* item = static_cast<PangoItem*>(i->data);
        PangoGlyphString* glyphs = pango_glyph_string_new();
        pango_shape_with_flags(text.data() + item->offset, item->length, text.data(), length, &item->analysis, glyphs,
                               flags);
        PangoRectangle logical{};
        pango_glyph_string_extents(glyphs, item->analysis.font, nullptr, &logical);
        if (runs.empty()) {
            top = logical.y;
            bottom = logical.y + logical.height;
        } else {
            top = std::min(top, logical.y);
            bottom = std::max(bottom, logical.y + logical.height);
        }
        lineWidth += logical.width;
        runs.push_back({item->analysis.font, glyphs});
    }

    const int boxWidth = static_cast<int>(std::lround(w * PANGO_SCALE));
    const bool fits = !runs.empty() && lineWidth <= boxWidth;
    if (fits) {
        int lineX = 0;
        if (style.centred) {
            lineX = (boxWidth - lineWidth) / 2;
            if (((boxWidth | lineWidth) & (PANGO_SCALE - 1)) == 0) lineX = PANGO_UNITS_ROUND(lineX);
        }
        cairo_save(cr_);
        cairo_rectangle(cr_, x, y, w, h);
        cairo_clip(cr_);
        // The layout's top left, then each run at its offset from there: carried in
        // the glyphs' own offsets, which the renderer adds in Pango units as the
        // layout's offsets are.
        cairo_move_to(cr_, x, y + (h - static_cast<double>(bottom - top) / PANGO_SCALE) / 2.0);
        setSource(style.colour);
        int runX = lineX;
        for (const Run& run : runs) {
            const int runWidth = pango_glyph_string_get_width(run.glyphs);
            for (int g = 0; g < run.glyphs->num_glyphs; ++g) {
                run.glyphs->glyphs[g].geometry.x_offset += runX;
                run.glyphs->glyphs[g].geometry.y_offset -= top;
            }
            pango_cairo_show_glyph_string(cr_, run.font, run.glyphs);
            runX += runWidth;
        }
        cairo_restore(cr_);
    }
    for (const Run& run : runs)
        pango_glyph_string_free(run.glyphs);
    g_list_free_full(items, reinterpret_cast<GDestroyNotify>(pango_item_free));
    return fits;
}

bool CairoCanvas::paintCoverage(const CoverageMask& mask, int shiftX, int shiftY, Argb colour) {
    if (mask.empty()) return true;
    // Cairo only reads the pixels of a mask.
    cairo_surface_t* image = cairo_image_surface_create_for_data(const_cast<unsigned char*>(mask.bytes.data()),
                                                                 CAIRO_FORMAT_A8, mask.width, mask.height, mask.stride);
    const bool made = cairo_surface_status(image) == CAIRO_STATUS_SUCCESS;
    if (made) {
        cairo_save(cr_);
        cairo_identity_matrix(cr_); // the mask is in device pixels
        setSource(colour);
        cairo_mask_surface(cr_, image, mask.x + shiftX, mask.y + shiftY);
        cairo_restore(cr_);
    }
    cairo_surface_destroy(image);
    return made;
}

bool CairoCanvas::paintRound(float x, float y, float w, float h, double innerRadius, double outerRadius,
                             double startDegrees, double sweepDegrees, Argb colour) {
    if (!uniform_ || w != h) return false; // not a circle on the device
    const UniformScale& u = *uniform_;
    const double cx = u.scale * (x + w / 2.0) + u.dx;
    const double cy = u.scale * (y + h / 2.0) + u.dy;
    if (sweepDegrees < 0.0) {
        startDegrees += sweepDegrees;
        sweepDegrees = -sweepDegrees;
    }
    const double start = startDegrees * kDegreesToRadians;
    const double sweep = sweepDegrees >= 360.0 ? kFullTurn : sweepDegrees * kDegreesToRadians;
    const double inner = u.scale * innerRadius;
    const double outer = u.scale * outerRadius;

    // Knobs of one size share their bodies and tracks: the same shape at the same
    // offset within its pixel has the same coverage, only moved by whole pixels.
    const double wholeX = std::floor(cx);
    const double wholeY = std::floor(cy);
    const RoundKey key{inner, outer, start, sweep, cx - wholeX, cy - wholeY};
    for (const RoundMask& known : roundMasks_)
        if (known.key == key)
            return paintCoverage(known.mask, static_cast<int>(wholeX - known.wholeX),
                                 static_cast<int>(wholeY - known.wholeY), colour);
    std::optional<CoverageMask> mask = ringSectorMask(cx, cy, inner, outer, start, sweep);
    if (!mask) return false;
    if (!paintCoverage(*mask, 0, 0, colour)) return false;
    if (roundMasks_.size() < kMaxRoundMasks) roundMasks_.push_back({key, wholeX, wholeY, std::move(*mask)});
    return true;
}

// A solid pen narrower than the circle strokes a band between two radii.
bool CairoCanvas::strokeRound(const Pen& pen, float x, float y, float w, float h, double startDegrees,
                              double sweepDegrees) {
    if (pen.style != PenStyle::Solid || !(pen.width > 0.0f) || !(pen.width < w)) return false;
    const double half = pen.width / 2.0;
    return paintRound(x, y, w, h, w / 2.0 - half, w / 2.0 + half, startDegrees, sweepDegrees, pen.colour);
}

void CairoCanvas::setSource(Argb c) {
    cairo_set_source_rgba(cr_, ((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0,
                          ((c >> 24) & 0xff) / 255.0);
}

void CairoCanvas::setPen(const Pen& pen) {
    setSource(pen.colour);
    const double w = pen.width;
    cairo_set_line_width(cr_, w);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
    // Dash lengths are multiples of the pen width: dash 3 on 1 off, dot 1 on 1 off.
    switch (pen.style) {
    case PenStyle::Solid: cairo_set_dash(cr_, nullptr, 0, 0.0); break;
    case PenStyle::Dash: {
        const double dashes[2] = {3.0 * w, 1.0 * w};
        cairo_set_dash(cr_, dashes, 2, 0.0);
        break;
    }
    case PenStyle::Dot: {
        const double dots[2] = {1.0 * w, 1.0 * w};
        cairo_set_dash(cr_, dots, 2, 0.0);
        break;
    }
    }
}

void CairoCanvas::stroke(const Pen& pen) {
    setPen(pen);
    cairo_stroke(cr_);
    cairo_set_dash(cr_, nullptr, 0, 0.0);
}

void CairoCanvas::fill(Argb colour) {
    setSource(colour);
    cairo_fill(cr_);
}

void CairoCanvas::clear(Argb colour) {
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    setSource(colour);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

void CairoCanvas::fillRect(float x, float y, float w, float h, Argb colour) {
    if (!(w > 0.0f) || !(h > 0.0f)) return;
    cairo_rectangle(cr_, x, y, w, h);
    setSource(colour);
    cairo_fill(cr_);
}

void CairoCanvas::drawText(std::string_view utf8, float x, float y, float w, float h, const TextStyle& style) {
    if (utf8.empty() || !(w > 0.0f) || !(h > 0.0f) || !(style.size > 0.0f)) return;
    if (drawFittingText(utf8, x, y, w, h, style)) return;

    PangoLayout* layout = textLayout(style);
    pango_layout_set_width(layout, static_cast<int>(std::lround(w * PANGO_SCALE)));
    pango_layout_set_alignment(layout, style.centred ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    const double lineHeight = static_cast<double>(logical.height) / PANGO_SCALE;

    cairo_save(cr_);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_clip(cr_);
    cairo_move_to(cr_, x, y + (h - lineHeight) / 2.0);
    setSource(style.colour);
    pango_cairo_show_layout(cr_, layout);
    cairo_restore(cr_);
}

void CairoCanvas::drawLine(const Pen& pen, float x1, float y1, float x2, float y2) {
    if (uniform_ && pen.style == PenStyle::Solid && pen.width > 0.0f) {
        const UniformScale& u = *uniform_;
        const std::optional<CoverageMask> mask = segmentMask(
            u.scale * x1 + u.dx, u.scale * y1 + u.dy, u.scale * x2 + u.dx, u.scale * y2 + u.dy, u.scale * pen.width);
        if (mask && paintCoverage(*mask, 0, 0, pen.colour)) return;
    }
    cairo_move_to(cr_, x1, y1);
    cairo_line_to(cr_, x2, y2);
    stroke(pen);
}

void CairoCanvas::drawPolyline(const Pen& pen, std::span<const Point> points) {
    if (points.size() < 2) return;
    cairo_move_to(cr_, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr_, points[i].x, points[i].y);
    stroke(pen);
}

void CairoCanvas::ellipsePath(float x, float y, float w, float h) {
    // Build the path in a unit-circle frame, but stroke it in the design frame so
    // the pen keeps its width on flat ellipses.
    cairo_save(cr_);
    cairo_translate(cr_, x + w / 2.0, y + h / 2.0);
    cairo_scale(cr_, w / 2.0, h / 2.0);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, 0.0, 0.0, 1.0, 0.0, 2.0 * 3.14159265358979323846);
    cairo_close_path(cr_);
    cairo_restore(cr_);
}

void CairoCanvas::drawEllipse(const Pen& pen, float x, float y, float w, float h) {
    if (!(w > 0.0f) || !(h > 0.0f)) return;
    if (strokeRound(pen, x, y, w, h, 0.0, 360.0)) return;
    ellipsePath(x, y, w, h);
    stroke(pen);
}

void CairoCanvas::fillEllipse(float x, float y, float w, float h, Argb colour) {
    if (!(w > 0.0f) || !(h > 0.0f)) return;
    if (paintRound(x, y, w, h, -1.0, w / 2.0, 0.0, 360.0, colour)) return;
    ellipsePath(x, y, w, h);
    fill(colour);
}

void CairoCanvas::arcPath(float x, float y, float w, float h, double startDegrees, double sweepDegrees) {
    const double a0 = startDegrees * kDegreesToRadians;
    const double a1 = (startDegrees + sweepDegrees) * kDegreesToRadians;
    cairo_save(cr_);
    cairo_translate(cr_, x + w / 2.0, y + h / 2.0);
    cairo_scale(cr_, w / 2.0, h / 2.0);
    cairo_new_sub_path(cr_);
    // With y down, growing Cairo angles already turn clockwise on screen.
    if (sweepDegrees > 0.0)
        cairo_arc(cr_, 0.0, 0.0, 1.0, a0, a1);
    else
        cairo_arc_negative(cr_, 0.0, 0.0, 1.0, a0, a1);
    cairo_restore(cr_);
}

void CairoCanvas::drawArc(const Pen& pen, float x, float y, float w, float h, float startDegrees, float sweepDegrees) {
    if (!(w > 0.0f) || !(h > 0.0f) || !std::isfinite(startDegrees) || !std::isfinite(sweepDegrees)) return;
    if (sweepDegrees == 0.0f) return;
    const double sweep = std::clamp(static_cast<double>(sweepDegrees), -360.0, 360.0);
    if (strokeRound(pen, x, y, w, h, startDegrees, sweep)) return;
    arcPath(x, y, w, h, startDegrees, sweep);
    stroke(pen);
}

void CairoCanvas::fillPolygon(std::span<const Point> points, Argb colour) {
    if (points.size() < 3) return;
    cairo_move_to(cr_, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr_, points[i].x, points[i].y);
    cairo_close_path(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    fill(colour);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

void CairoCanvas::save() {
    cairo_save(cr_);
    ++saveDepth_;
}

void CairoCanvas::clipRect(float x, float y, float w, float h) {
    w = std::max(w, 0.0f);
    h = std::max(h, 0.0f);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_clip(cr_);
}

void CairoCanvas::restore() {
    if (saveDepth_ == 0) return; // unbalanced restore: keep the canvas's own frame
    cairo_restore(cr_);
    --saveDepth_;
}

} // namespace zorvane
