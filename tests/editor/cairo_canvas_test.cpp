// The Cairo canvas draws round shapes from their coverage and most texts
// without a layout; both must come out as Cairo's own paths and Pango's own
// layout would have drawn them.
#include "editor/cairo/cairo_canvas.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <string>

namespace zorvane {
namespace {

constexpr double kPi = std::numbers::pi;

// An RGB24 image, as the window's back buffer is.
class Image {
public:
    Image(int width, int height) : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)) {}
    ~Image() { cairo_surface_destroy(surface_); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }

    // `body` on a fresh context whose surface was first painted `ground`, moved
    // right and down by `shift` (a frame drawn into part of a larger surface).
    void draw(std::uint32_t ground, const std::function<void(cairo_t*)>& body, double shift = 0.0) const {
        cairo_t* cr = cairo_create(surface_);
        cairo_set_source_rgb(cr, ((ground >> 16) & 0xff) / 255.0, ((ground >> 8) & 0xff) / 255.0,
                             (ground & 0xff) / 255.0);
        cairo_paint(cr);
        cairo_translate(cr, shift, shift);
        body(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface_);
    }
    void drawCanvas(std::uint32_t ground, const std::function<void(Canvas&)>& body, double shift = 0.0) const {
        draw(
            ground,
            [&](cairo_t* cr) {
                CairoCanvas canvas(cr, width(), height());
                body(canvas);
            },
            shift);
    }

    std::uint32_t pixel(int x, int y) const {
        const unsigned char* row = cairo_image_surface_get_data(surface_) +
                                   static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface_);
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xffffff;
    }

private:
    cairo_surface_t* surface_;
};

struct Difference {
    int largest = 0;      // of one channel of one pixel
    long long pixels = 0; // that differ at all
    double total = 0.0;   // sum over the pixels of the largest channel difference, / 255
};

Difference differenceOf(const Image& a, const Image& b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const std::uint32_t p = a.pixel(x, y);
            const std::uint32_t q = b.pixel(x, y);
            if (p == q) continue;
            int most = 0;
            for (int shift : {16, 8, 0})
                most = std::max(most, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
            ++d.pixels;
            d.largest = std::max(d.largest, most);
            d.total += most / 255.0;
        }
    return d;
}

void setColour(cairo_t* cr, Argb c) {
    cairo_set_source_rgba(cr, ((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0,
                          ((c >> 24) & 0xff) / 255.0);
}

// What the canvas would draw through Cairo's own paths, in design units.
void designSpace(cairo_t* cr, const Image& image) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_scale(cr, image.width() / 1040.0, image.height() / 780.0);
}

TEST(CairoCanvas, RoundShapesAndLinesAgreeWithCairosOwnPaths) {
    constexpr Argb kGround = 0x181f24;
    constexpr Argb kGreen = 0xff94edae;
    constexpr Argb kHover = 0x78dcebf0;
    // Each shape in (x, y) design units from where the table puts it.
    struct Shape {
        const char* what;
        std::function<void(Canvas&, float, float)> canvas;
        std::function<void(cairo_t*, double, double)> cairo;
    };
    const auto arc = [](cairo_t* cr, double cx, double cy, double r, double a0, double a1, double width, Argb c) {
        cairo_new_sub_path(cr);
        if (a1 >= a0)
            cairo_arc(cr, cx, cy, r, a0, a1);
        else
            cairo_arc_negative(cr, cx, cy, r, a0, a1);
        cairo_set_line_width(cr, width);
        setColour(cr, c);
        cairo_stroke(cr);
    };
    const Shape shapes[] = {
        {"knob body", [](Canvas& k, float x, float y) { k.fillEllipse(375 + x, 170 + y, 58, 58, 0xff12181c); },
         [](cairo_t* cr, double x, double y) {
             cairo_new_sub_path(cr);
             cairo_arc(cr, 404 + x, 199 + y, 29, 0, 2 * kPi);
             setColour(cr, 0xff12181c);
             cairo_fill(cr);
         }},
        {"knob track",
         [](Canvas& k, float x, float y) {
             k.drawArc({0xff303e43, 3.0f}, 371 + x, 166 + y, 66, 66, 135.0f, 270.0f);
         },
         [&](cairo_t* cr, double x, double y) {
             arc(cr, 404 + x, 199 + y, 33, 0.75 * kPi, 2.25 * kPi, 3.0, 0xff303e43);
         }},
        {"value arc",
         [](Canvas& k, float x, float y) {
             k.drawArc({kGreen, 3.0f}, 371 + x, 166 + y, 66, 66, 135.0f, 101.25f);
         },
         [&](cairo_t* cr, double x, double y) {
             arc(cr, 404 + x, 199 + y, 33, 0.75 * kPi, (135 + 101.25) * kPi / 180, 3.0, kGreen);
         }},
        {"change arc running back",
         [](Canvas& k, float x, float y) {
             k.drawArc({0xffffa75c, 1.5f}, 367 + x, 162 + y, 74, 74, 300.0f, -80.0f);
         },
         [&](cairo_t* cr, double x, double y) {
             arc(cr, 404 + x, 199 + y, 37, 300 * kPi / 180, 220 * kPi / 180, 1.5, 0xffffa75c);
         }},
        {"hover ring, partly transparent",
         [](Canvas& k, float x, float y) {
             k.drawEllipse({kHover, 1.0f}, 367 + x, 162 + y, 74, 74);
         },
         [&](cairo_t* cr, double x, double y) { arc(cr, 404 + x, 199 + y, 37, 0, 2 * kPi, 1.0, kHover); }},
        {"pointer",
         [](Canvas& k, float x, float y) {
             k.drawLine({0xffe7edef, 2.3f}, 393.5f + x, 190.2f + y, 385.1f + x, 182.3f + y);
         },
         [](cairo_t* cr, double x, double y) {
             // The canvas takes its coordinates in single precision.
             cairo_move_to(cr, 393.5f + static_cast<float>(x), 190.2f + static_cast<float>(y));
             cairo_line_to(cr, 385.1f + static_cast<float>(x), 182.3f + static_cast<float>(y));
             cairo_set_line_width(cr, 2.3);
             setColour(cr, 0xffe7edef);
             cairo_stroke(cr);
         }},
    };
    // Three of each in one frame, as knobs of one size are: the canvas works a
    // shape out once per place within the pixel and moves it to the others.
    const double places[][2] = {{0.0, 0.0}, {211.0, 37.0}, {-100.5, 300.25}};
    struct Device {
        int width, height;
        double shift;
    };
    // At 1040 x 390 circles are ellipses on the device, which the canvas draws as paths.
    const Device devices[] = {
        {1040, 780, 0.0}, {1300, 975, 0.0}, {2080, 1560, 0.0}, {1040, 780, 13.0}, {1040, 390, 0.0}};
    for (const Device& device : devices)
        for (const Shape& s : shapes) {
            SCOPED_TRACE(testing::Message()
                         << s.what << " on " << device.width << " x " << device.height << " moved by " << device.shift);
            const Image ours(device.width, device.height);
            const Image cairos(device.width, device.height);
            ours.drawCanvas(
                kGround,
                [&](Canvas& k) {
                    for (const auto& p : places)
                        s.canvas(k, static_cast<float>(p[0]), static_cast<float>(p[1]));
                },
                device.shift);
            cairos.draw(
                kGround,
                [&](cairo_t* cr) {
                    designSpace(cr, cairos);
                    for (const auto& p : places)
                        s.cairo(cr, p[0], p[1]);
                },
                device.shift);
            const Difference d = differenceOf(ours, cairos);
            if (device.width * 3 != device.height * 4) {
                EXPECT_EQ(d.pixels, 0); // drawn as Cairo's paths
                continue;
            }
            // Cairo flattens the curve into edges and samples each pixel row 15
            // times; the exact coverage differs from that on edge pixels only,
            // most at the square-cut ends, by a few pixels' worth in all.
            EXPECT_LE(d.largest, 40);
            EXPECT_LT(d.total, 3 * 10.0 * device.height / 780.0) << d.pixels << " pixels differ";
        }
}

// The layout the canvas falls back on, made as the canvas makes it.
void drawWithLayout(cairo_t* cr, const std::string& text, double x, double y, double w, double h,
                    const TextStyle& style) {
    PangoContext* context = pango_cairo_create_context(cr);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    if (std::fabs(std::fabs(ctm.xx) - std::fabs(ctm.yy)) > 1e-9) pango_context_set_matrix(context, nullptr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, CairoCanvas::fontFamily());
    pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_width(layout, static_cast<int>(std::lround(w * PANGO_SCALE)));
    pango_layout_set_alignment(layout, style.centred ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_move_to(cr, x, y + (h - static_cast<double>(logical.height) / PANGO_SCALE) / 2.0);
    setColour(cr, style.colour);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
    g_object_unref(context);
}

TEST(CairoCanvas, TextLandsOnExactlyThePixelsOfTheLayout) {
    struct Text {
        std::string text;
        float x, y, w, h;
        TextStyle style;
    };
    const Text texts[] = {
        {"ZORVANE", 85, 20, 315, 42, {31, 0xffe7edef, true, false}},
        {"MONOPHONIC ACID SYNTHESIZER", 87, 59, 350, 22, {11, 0xff97aab0, false, false}},
        {"-13.0 dB", 880, 80, 160, 20, {11, 0xff94edae, false, true}},
        {"FILTER / BITE / DRIVE", 808, 308, 202, 20, {10, 0xffffa75c, true, true}},
        {"MORPH", 835, 150, 146, 18, {17, 0xffffa75c, true, true}}, // taller than its box
        {"Independent delays / 0-30 ms", 507, 703, 235, 16, {9, 0xff97aab0, false, true}},
        {"SAW UP  v", 40, 145, 73, 22, {10, 0xff94edae, true, false}},
        // Not ASCII, and mixed directions: the layout draws the Hebrew run right to left.
        {"Bass \xd7\x90\xd7\x91\xd7\x92 2", 494, 26, 306, 43, {14, 0xff94edae, true, false}},
        {"A NAME FAR TOO LONG FOR ITS BOX", 100, 400, 90, 20, {12, 0xffe7edef, false, true}}, // cut with an ellipsis
    };
    const int sizes[][2] = {{1040, 780}, {1300, 975}, {2080, 1560}, {1040, 390}};
    for (const auto& size : sizes) {
        const Image ours(size[0], size[1]);
        const Image layouts(size[0], size[1]);
        ours.drawCanvas(0x181f24, [&](Canvas& k) {
            for (const Text& t : texts)
                k.drawText(t.text, t.x, t.y, t.w, t.h, t.style);
        });
        layouts.draw(0x181f24, [&](cairo_t* cr) {
            designSpace(cr, layouts);
            for (const Text& t : texts)
                drawWithLayout(cr, t.text, t.x, t.y, t.w, t.h, t.style);
        });
        const Difference d = differenceOf(ours, layouts);
        EXPECT_EQ(d.pixels, 0) << size[0] << " x " << size[1] << ": largest difference " << d.largest;
    }
}

} // namespace
} // namespace zorvane
