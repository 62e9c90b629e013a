// What a window remembers between frames must never show: every frame painted
// through a kept RasterMemo is, pixel for pixel, the frame painted from nothing.
#include "editor/cairo/cairo_canvas.h"
#include "editor/cairo/raster_memo.h"
#include "editor/painter.h"
#include "params/param_specs.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zorvane {
namespace {

// An ARGB32 image surface of its own, as the window's back buffer is; every draw
// gets a fresh context and canvas, as a window paint does.
class Image {
public:
    Image(int width, int height)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), width_(width), height_(height) {}
    ~Image() { cairo_surface_destroy(surface_); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    cairo_surface_t* surface() const { return surface_; }

    void draw(RasterMemo* memo, const std::function<void(Canvas&)>& body) const {
        cairo_t* cr = cairo_create(surface_);
        {
            CairoCanvas canvas(cr, width_, height_, memo);
            body(canvas);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface_);
    }

private:
    cairo_surface_t* surface_;
    int width_;
    int height_;
};

// The frame drawn from nothing, as snapshots draw it.
std::unique_ptr<Image> freshFrame(const PaintModel& m, int width, int height) {
    auto image = std::make_unique<Image>(width, height);
    image->draw(nullptr, [&m](Canvas& c) { paint(c, m); });
    return image;
}

// Empty when both images hold the same bytes, else where they first differ.
std::string differences(const Image& got, const Image& want) {
    if (got.width() != want.width() || got.height() != want.height()) return "sizes differ";
    const unsigned char* a = cairo_image_surface_get_data(got.surface());
    const unsigned char* b = cairo_image_surface_get_data(want.surface());
    const int sa = cairo_image_surface_get_stride(got.surface());
    const int sb = cairo_image_surface_get_stride(want.surface());
    long count = 0;
    std::string first;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (std::memcmp(a + y * sa + 4 * x, b + y * sb + 4 * x, 4) != 0) {
                if (count++ == 0) first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
    return count == 0 ? std::string() : std::to_string(count) + " pixels differ, " + first;
}

// The window's way: one image kept while the size stays, one memo for all frames.
struct Window {
    RasterMemo memo;
    std::unique_ptr<Image> image;

    const Image& paint(const PaintModel& m, int width, int height) {
        if (!image || image->width() != width || image->height() != height)
            image = std::make_unique<Image>(width, height);
        image->draw(&memo, [&m](Canvas& c) { zorvane::paint(c, m); });
        return *image;
    }
};

struct Step {
    const char* what;
    int width;
    int height;
    std::function<void(PaintModel&)> change;
};

void set(PaintModel& m, ParamId id, double normalized) { m.values[id] = normalized; }

TEST(RasterMemo, EveryRepaintEqualsTheFrameDrawnFromNothing) {
    PaintModel m = defaultPaintModel();
    m.presetName = "01  Liquid Circuit";
    const auto cutoff = [](double v) { return [v](PaintModel& p) { set(p, ParamId::Cutoff, v); }; };
    const std::vector<Step> steps{
        {"first frame", 1040, 780, [](PaintModel&) {}},
        {"nothing changed", 1040, 780, [](PaintModel&) {}},
        {"hover on CUTOFF", 1040, 780, [](PaintModel& p) { p.hoverIndex = controlIndexOf(ParamId::Cutoff); }},
        {"drag 1", 1040, 780, cutoff(0.41)},
        {"drag 2", 1040, 780, cutoff(0.43)},
        {"drag back", 1040, 780, cutoff(0.41)},
        {"hover moves on", 1040, 780, [](PaintModel& p) { p.hoverIndex = controlIndexOf(ParamId::Resonance); }},
        {"top button hovered", 1040, 780,
         [](PaintModel& p) {
             p.hoverIndex = -1;
             p.hoverZone = TopZone::SaveAs;
         }},
        {"MORPH up: change arcs", 1040, 780,
         [](PaintModel& p) {
             p.hoverZone = TopZone::None;
             set(p, ParamId::Morph, 1.0);
         }},
        {"MORPH down", 1040, 780, [](PaintModel& p) { set(p, ParamId::Morph, 0.0); }},
        {"mono check on", 1040, 780, [](PaintModel& p) { set(p, ParamId::MonoCheck, 1.0); }},
        {"image clipped at the field's edge", 1040, 780,
         [](PaintModel& p) {
             set(p, ParamId::MonoCheck, 0.0);
             set(p, ParamId::SpatialPosition, 0.0);
             set(p, ParamId::SpatialWidth, 1.0);
         }},
        {"page 0", 1040, 780, [](PaintModel& p) { p.currentPage = 0; }},
        {"ADSR mode", 1040, 780, [](PaintModel& p) { set(p, ParamId::AmpEnvelopeMode, 1.0); }},
        {"page 1", 1040, 780, [](PaintModel& p) { p.currentPage = 1; }},
        {"page 2", 1040, 780, [](PaintModel& p) { p.currentPage = 2; }},
        {"page 3", 1040, 780, [](PaintModel& p) { p.currentPage = 3; }},
        {"page 5", 1040, 780, [](PaintModel& p) { p.currentPage = 5; }},
        {"page 6", 1040, 780, [](PaintModel& p) { p.currentPage = 6; }},
        {"page 7", 1040, 780, [](PaintModel& p) { p.currentPage = 7; }},
        {"back to page 4", 1040, 780, [](PaintModel& p) { p.currentPage = 4; }},
        {"preset renamed", 1040, 780,
         [](PaintModel& p) {
             p.presetName = "Liquid Circuit *";
             p.presetCaption = PresetCaption::UserModified;
         }},
        {"scale 2", 2080, 1560, [](PaintModel&) {}},
        {"an edit at scale 2", 2080, 1560, cutoff(0.7)},
        {"scale 1.25", 1300, 975, [](PaintModel&) {}},
        {"scale 1.1", 1144, 858, [](PaintModel&) {}},
        {"an edit at scale 1.1", 1144, 858, cutoff(0.5)},
        {"squeezed vertically", 1040, 390, [](PaintModel&) {}},
        {"an edit squeezed", 1040, 390, cutoff(0.2)},
        {"scale 1 again", 1040, 780, [](PaintModel&) {}},
    };
    Window window;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(m);
        const Image& got = window.paint(m, step.width, step.height);
        EXPECT_EQ(differences(got, *freshFrame(m, step.width, step.height)), "");
    }
}

TEST(RasterMemo, ARepeatedFrameIsCopiedAndAnEditRedrawsLittle) {
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1040, 780}, Size{1144, 858}, Size{2080, 1560}}) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        PaintModel m = defaultPaintModel();
        Window window;
        // The first frame names the operations, the second keeps their pixels.
        window.paint(m, size.width, size.height);
        EXPECT_EQ(window.memo.bytes(), 0u);
        window.paint(m, size.width, size.height);
        const std::size_t remembered = window.memo.size();
        ASSERT_GT(remembered, 100u);
        EXPECT_EQ(window.memo.replays(), 0u);

        window.paint(m, size.width, size.height);
        EXPECT_EQ(window.memo.replays(), remembered);

        // A drag step redraws the dragged knob and copies the rest.
        set(m, ParamId::Cutoff, 0.3);
        window.paint(m, size.width, size.height);
        EXPECT_LT(window.memo.replays(), remembered);
        EXPECT_GT(window.memo.replays(), remembered - 10);

        // What a knob has shown does not pile up: the memo holds the last frame.
        for (int i = 0; i < 20; ++i) {
            set(m, ParamId::Cutoff, 0.3 + 0.01 * i);
            window.paint(m, size.width, size.height);
        }
        EXPECT_LE(window.memo.size(), remembered);
    }
}

// Plain canvas drawing on a 520 x 390 device (half the design): the first frame
// twice (so that the memo keeps its pixels), then the second one, which must
// equal itself drawn fresh.
struct TwoFrames {
    const char* what;
    std::function<void(Canvas&)> first;
    std::function<void(Canvas&)> second;
};

void background(Canvas& c) { c.clear(0xff000000); }

TEST(RasterMemo, ReplaysOnlyOverTheSamePixelsUnderTheSameClip) {
    const auto disc = [](Canvas& c) { c.fillEllipse(200, 100, 300, 300, 0x80ff8000); };
    const auto word = [](Canvas& c, Argb colour) {
        c.drawText("Cutoff", 100, 150, 800, 200, {80, colour, true, true});
    };
    const std::vector<TwoFrames> cases{
        {"a translucent disc over one changed pixel",
         [&](Canvas& c) {
             background(c);
             disc(c);
         },
         [&](Canvas& c) {
             background(c);
             c.fillRect(350, 250, 2, 2, 0xff0000ff);
             disc(c);
         }},
        {"the same disc under another clip",
         [&](Canvas& c) {
             background(c);
             c.save();
             c.clipRect(0, 0, 350, 780);
             disc(c);
             c.restore();
         },
         [&](Canvas& c) {
             background(c);
             c.save();
             c.clipRect(350, 0, 690, 780);
             disc(c);
             c.restore();
         }},
        {"the disc drawn twice, then once",
         [&](Canvas& c) {
             background(c);
             disc(c);
             disc(c);
         },
         [&](Canvas& c) {
             background(c);
             disc(c);
         }},
        {"text over a changed background",
         [&](Canvas& c) {
             background(c);
             word(c, 0xffe7edef);
         },
         [&](Canvas& c) {
             c.clear(0xff181f24);
             word(c, 0xffe7edef);
         }},
        {"text in another colour",
         [&](Canvas& c) {
             background(c);
             word(c, 0xffe7edef);
         },
         [&](Canvas& c) {
             background(c);
             word(c, 0xff94edae);
         }},
        {"a dashed line after a solid one",
         [&](Canvas& c) {
             background(c);
             c.drawLine({0xff94edae, 8.0f}, 50, 400, 990, 400);
         },
         [&](Canvas& c) {
             background(c);
             c.drawLine({0xff94edae, 8.0f, PenStyle::Dash}, 50, 400, 990, 400);
         }},
    };
    for (const TwoFrames& t : cases) {
        SCOPED_TRACE(t.what);
        RasterMemo memo;
        const Image window(520, 390);
        window.draw(&memo, t.first);
        window.draw(&memo, t.first);
        EXPECT_GT(memo.bytes(), 0u);
        window.draw(&memo, t.second);
        const Image fresh(520, 390);
        fresh.draw(nullptr, t.second);
        EXPECT_EQ(differences(window, fresh), "");
    }
}

TEST(RasterMemo, DrawsWithoutRememberingWhereItCannotCopy) {
    const PaintModel m = defaultPaintModel();
    // No room to remember anything: every frame is drawn.
    {
        RasterMemo memo(0);
        const Image window(1040, 780);
        for (int i = 0; i < 3; ++i)
            window.draw(&memo, [&m](Canvas& c) { paint(c, m); });
        EXPECT_EQ(memo.bytes(), 0u);
        EXPECT_EQ(differences(window, *freshFrame(m, 1040, 780)), "");
    }
    // A clip from the caller (as for a partial expose): the memo stays out of the
    // way, and what lies outside the clip keeps the frame before.
    {
        PaintModel changed = m;
        set(changed, ParamId::Cutoff, 0.9);
        const auto clippedRepaint = [&changed](const Image& frame, RasterMemo* memo) {
            cairo_t* cr = cairo_create(frame.surface());
            cairo_rectangle(cr, 0, 0, 400, 780);
            cairo_clip(cr);
            {
                CairoCanvas canvas(cr, 1040, 780, memo);
                if (memo) {
                    EXPECT_FALSE(memo->active());
                }
                paint(canvas, changed);
            }
            cairo_destroy(cr);
        };
        RasterMemo memo;
        const Image window(1040, 780);
        for (int i = 0; i < 2; ++i)
            window.draw(&memo, [&m](Canvas& c) { paint(c, m); });
        clippedRepaint(window, &memo);
        const auto fresh = freshFrame(m, 1040, 780);
        clippedRepaint(*fresh, nullptr);
        EXPECT_EQ(differences(window, *fresh), "");
    }
    // A target that is not an image of pixels: the memo stays out of the way.
    {
        RasterMemo memo;
        cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
        cairo_t* cr = cairo_create(recording);
        {
            CairoCanvas canvas(cr, 1040, 780, &memo);
            EXPECT_FALSE(memo.active());
            paint(canvas, m);
        }
        cairo_destroy(cr);
        EXPECT_EQ(memo.size(), 0u);

        const Image played(1040, 780);
        cairo_t* out = cairo_create(played.surface());
        cairo_set_source_surface(out, recording, 0, 0);
        cairo_paint(out);
        cairo_destroy(out);
        cairo_surface_destroy(recording);
        EXPECT_EQ(differences(played, *freshFrame(m, 1040, 780)), "");
    }
}

} // namespace
} // namespace zorvane
