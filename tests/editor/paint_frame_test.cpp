#include "editor/editor_platform.h"
#include "editor/displays.h"
#include "editor/painter.h"
#include "params/param_specs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace zorvane {
namespace {

using Frame = std::unique_ptr<RasterFrame>;

int colourDistance(Argb a, Argb b) {
    int d = 0;
    for (int shift : {16, 8, 0})
        d = std::max(d, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return d;
}

// How close the best pixel of a square around (x, y) comes to `colour`.
int closestAround(const Frame& f, int x, int y, int radius, Argb colour) {
    int best = 255;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            best = std::min(best, colourDistance(f->pixel(x + dx, y + dy), colour));
    return best;
}

// The same over a rectangle of device pixels.
int closestIn(const Frame& f, int x0, int y0, int x1, int y1, Argb colour) {
    int best = 255;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            best = std::min(best, colourDistance(f->pixel(x, y), colour));
    return best;
}

bool shows(const Frame& f, int x, int y, Argb colour) { return colourDistance(f->pixel(x, y), colour) <= 6; }

// `over` composited with a partly transparent `colour`.
Argb blend(Argb colour, Argb over) {
    const double a = ((colour >> 24) & 0xff) / 255.0;
    Argb out = 0xff000000;
    for (int shift : {16, 8, 0}) {
        const double c = (colour >> shift) & 0xff;
        const double b = (over >> shift) & 0xff;
        out |= static_cast<Argb>(std::lround(b + (c - b) * a)) << shift;
    }
    return out;
}

PaintModel modelOn(std::int32_t page) {
    PaintModel m = defaultPaintModel();
    m.currentPage = page;
    m.presetName = "01  Liquid Circuit";
    return m;
}

double plain(ParamId id, double value) { return plainToNormalized(id, value); }

// The model painted by this platform's drawing backend at width x height.
Frame frameOf(const PaintModel& m, int width = 1040, int height = 780) {
    Frame f = paintFrame(&makeRasterFrame, m, width, height);
    if (!f) throw std::runtime_error("the drawing backend painted no frame");
    return f;
}

const ControlSpec& row(ParamId id) { return kControlSpecs[static_cast<std::size_t>(controlIndexOf(id))]; }

// The top of a knob's value arc (the track's middle, reached at e = 0.5).
int arcTopY(const ControlSpec& c) { return static_cast<int>(c.y - c.width - 4); }

TEST(PaintFrame, BackgroundPanelsAndStripes) {
    const Frame f = frameOf(modelOn(kOpeningPage));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(shows(f, 5, 5, kColorBackground));
    EXPECT_TRUE(shows(f, 1030, 770, kColorBackground));
    EXPECT_TRUE(shows(f, 500, 377, kColorBackground)); // between the sections and the tabs
    EXPECT_TRUE(shows(f, 300, 360, kColorPanel));      // inside OSCILLATOR
    EXPECT_TRUE(shows(f, 23, 200, kColorGreen));       // OSCILLATOR stripe
    EXPECT_TRUE(shows(f, 346, 200, kColorGreen));      // ACID FILTER stripe
    EXPECT_TRUE(shows(f, 801, 200, kColorOrange));     // PERFORMANCE stripe
    EXPECT_TRUE(shows(f, 26, 200, kColorPanel));       // stripes are 3 pixels wide
    EXPECT_TRUE(shows(f, 500, 738, kColorLine));       // footer separator
}

TEST(PaintFrame, LowerPanelsFollowThePage) {
    struct Case {
        EditorPage page;
        Argb leftStripe;
        bool secondPanel; // a second panel starting at x 529
        Argb rightStripe;
    };
    const Case cases[] = {
        {EditorPage::AmpEnvelopePage, kColorGreen, false, 0},
        {EditorPage::CrushDistPage, kColorOrange, true, kColorOrange},
        {EditorPage::DelayPage, kColorGreen, false, 0},
        {EditorPage::SpatializerPage, kColorGreen, false, 0},
        {EditorPage::PhaserFlangerPage, kColorOrange, true, kColorOrange},
        {EditorPage::GatorPage, kColorOrange, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.page));
        const Frame f = frameOf(modelOn(static_cast<std::int32_t>(c.page)));
        EXPECT_TRUE(shows(f, 23, 720, c.leftStripe));
        if (c.secondPanel) {
            EXPECT_TRUE(shows(f, 530, 720, c.rightStripe));
            EXPECT_TRUE(shows(f, 520, 720, kColorBackground)); // the gap between the two panels
        } else {
            EXPECT_TRUE(shows(f, 520, 720, kColorPanel));
        }
    }
}

TEST(PaintFrame, SelectedTabCarriesItsAccent) {
    for (std::int32_t page = 0; page < kEditorPageCount; ++page) {
        const Frame f = frameOf(modelOn(page));
        for (std::int32_t k = 0; k < kEditorPageCount; ++k) {
            SCOPED_TRACE(testing::Message() << "page " << page << " tab " << k);
            const int x = 22 + 125 * k + 4;
            if (k == page) {
                EXPECT_TRUE(shows(f, x, 419, accentColour(kTabSpecs[static_cast<std::size_t>(k)].accent)));
                EXPECT_TRUE(shows(f, x, 390, kColorSelected));
            } else {
                EXPECT_TRUE(shows(f, x, 419, kColorPanel));
                EXPECT_TRUE(shows(f, x, 390, kColorPanel));
            }
        }
    }
}

TEST(PaintFrame, KnobValueArcRunsClockwiseFromLowerLeft) {
    struct Case {
        ParamId id;
        Argb accent;
    };
    const Case knobs[] = {{ParamId::Cutoff, kColorGreen},
                          {ParamId::Glide, kColorGreen},
                          {ParamId::Output, kColorGreen},
                          {ParamId::Morph, kColorOrange}};
    for (const Case& k : knobs) {
        const ControlSpec& c = row(k.id);
        SCOPED_TRACE(c.label);
        const int top = arcTopY(c);
        const int left = static_cast<int>(c.x - c.width - 4) - 1; // 180 degrees, left of the body
        const int cx = static_cast<int>(c.x);
        const int cy = static_cast<int>(c.y);
        // Pointer probe at 0.65 R along 135 degrees (lower left).
        const int px = static_cast<int>(c.x - 0.65 * c.width * std::sqrt(0.5));
        const int py = static_cast<int>(c.y + 0.65 * c.width * std::sqrt(0.5));

        PaintModel m = modelOn(kOpeningPage);
        m.values[k.id] = 0.0;
        const Frame zero = frameOf(m);
        EXPECT_TRUE(shows(zero, cx, top, kColorLine));
        EXPECT_TRUE(shows(zero, left, cy, kColorLine));
        EXPECT_LE(closestAround(zero, px, py, 1, kColorText), 10);

        m.values[k.id] = 0.25; // the arc reaches 202.5 degrees: past the left, short of the top
        const Frame quarter = frameOf(m);
        EXPECT_TRUE(shows(quarter, left, cy, k.accent));
        EXPECT_TRUE(shows(quarter, cx, top, kColorLine));

        m.values[k.id] = 1.0;
        const Frame full = frameOf(m);
        EXPECT_TRUE(shows(full, cx, top, k.accent));
        EXPECT_TRUE(shows(full, left, cy, k.accent));
        EXPECT_TRUE(shows(full, px, py, kColorWell)); // the pointer has moved to lower right
    }
}

TEST(PaintFrame, MorphArcsAppearOnlyWhileMorphIsAboveZero) {
    const ControlSpec& cutoff = row(ParamId::Cutoff);
    const ControlSpec& glide = row(ParamId::Glide);
    const auto orangeNear = [](const Frame& f, const ControlSpec& c, double e, double m) {
        // Midway along the change arc, 8 pixels outside the body.
        const double a = (135.0 + 270.0 * (e + m) / 2.0) * 3.14159265358979323846 / 180.0;
        const double r = c.width + 8.0;
        return closestAround(f, static_cast<int>(c.x + r * std::cos(a)), static_cast<int>(c.y + r * std::sin(a)), 1,
                             kColorOrange) <= 40;
    };
    PaintModel m = modelOn(kOpeningPage);
    m.values[ParamId::Cutoff] = 0.0; // 30 Hz
    m.values[ParamId::Morph] = 0.0;
    const double target = plain(ParamId::Cutoff, 30.0 * std::pow(2.0, 3.5));
    EXPECT_FALSE(orangeNear(frameOf(m), cutoff, 0.0, target));

    m.values[ParamId::Morph] = 1.0;
    const Frame morphed = frameOf(m);
    EXPECT_TRUE(orangeNear(morphed, cutoff, 0.0, target));
    // Past the target the arc ends: nothing orange beyond it.
    EXPECT_FALSE(orangeNear(morphed, cutoff, target, target + 0.2));
    // Glide is not pushed by MORPH.
    const double glideValue = m.values[ParamId::Glide];
    EXPECT_FALSE(orangeNear(morphed, glide, glideValue, glideValue + 0.2));
}

TEST(PaintFrame, OffStepValuesShowNoMorphArc) {
    // A host may automate a stepped knob between its steps; MORPH does not touch
    // "Octave", so no change arc may claim otherwise.
    const ControlSpec& octave = row(ParamId::Octave);
    for (const double morph : {0.0, 1.0}) {
        PaintModel m = modelOn(kOpeningPage);
        m.values[ParamId::Octave] = 0.3; // plays as -1 octave, normalised 1/3
        m.values[ParamId::Morph] = morph;
        const Frame f = frameOf(m);
        const double a = (135.0 + 270.0 * 0.3166) * 3.14159265358979323846 / 180.0;
        const double r = octave.width + 8.0;
        EXPECT_GT(closestAround(f, static_cast<int>(octave.x + r * std::cos(a)),
                                static_cast<int>(octave.y + r * std::sin(a)), 2, kColorOrange),
                  40)
            << "MORPH " << morph;
    }
}

TEST(PaintFrame, InactiveKnobsAreDimmed) {
    struct Case {
        ParamId knob;
        EditorPage page;
        std::vector<std::pair<ParamId, double>> settings;
        bool dimmed;
    };
    const Case cases[] = {
        {ParamId::AmpDecay, EditorPage::AmpEnvelopePage, {{ParamId::AmpEnvelopeMode, 0.0}}, true},
        {ParamId::AmpDecay, EditorPage::AmpEnvelopePage, {{ParamId::AmpEnvelopeMode, 1.0}}, false},
        {ParamId::DelayLowCut, EditorPage::DelayPage, {{ParamId::DelayFilters, 0.0}}, true},
        {ParamId::DelayLowCut, EditorPage::DelayPage, {{ParamId::DelayFilters, 1.0}}, false},
        {ParamId::DelayTime, EditorPage::DelayPage, {{ParamId::DelaySync, 0.0}, {ParamId::DelayLongSync, 0.0}}, false},
        {ParamId::DelayTime,
         EditorPage::DelayPage,
         {{ParamId::DelaySync, 1.0 / 7}, {ParamId::DelayLongSync, 0.0}},
         true},
        // A long choice ("1/2") counts although "Delay sync" says FREE.
        {ParamId::DelayTime,
         EditorPage::DelayPage,
         {{ParamId::DelaySync, 0.0}, {ParamId::DelayLongSync, 1.0 / 3}},
         true},
        {ParamId::HaasLeftDelay, EditorPage::SpatializerPage, {{ParamId::SpatialMode, 0.0}}, true},
        {ParamId::HaasLeftDelay, EditorPage::SpatializerPage, {{ParamId::SpatialMode, 1.0}}, false},
    };
    for (const Case& c : cases) {
        const ControlSpec& k = row(c.knob);
        SCOPED_TRACE(testing::Message() << k.label << (c.dimmed ? " dimmed" : " lit"));
        PaintModel m = modelOn(static_cast<std::int32_t>(c.page));
        for (const auto& [id, value] : c.settings)
            m.values[id] = value;
        m.values[c.knob] = 1.0;
        const Frame f = frameOf(m);
        EXPECT_TRUE(shows(f, static_cast<int>(k.x), arcTopY(k), c.dimmed ? kColorTextDim : kColorGreen));
        EXPECT_EQ(isInactive(c.knob, m.values), c.dimmed);
    }
}

TEST(PaintFrame, AccentFollowsTheParameter) {
    const std::pair<ParamId, Accent> cases[] = {
        {ParamId::Waveform, Accent::Green},
        {ParamId::FilterDrive, Accent::Green},
        {ParamId::Release, Accent::Green},
        {ParamId::BitDepth, Accent::Orange},
        {ParamId::DistortionDryWet, Accent::Orange},
        {ParamId::DelayTime, Accent::Green},
        {ParamId::Output, Accent::Green},
        {ParamId::AmpEnvelopeMode, Accent::Green},
        {ParamId::Morph, Accent::Orange},
        {ParamId::SpatialWidth, Accent::Green},
        {ParamId::MonoCheck, Accent::Green},
        {ParamId::PhaserRate, Accent::Orange},
        {ParamId::GatorPattern, Accent::Orange},
    };
    for (const auto& [id, accent] : cases)
        EXPECT_EQ(parameterAccent(id), accent) << specOf(id).name;
}

TEST(PaintFrame, MonoCheckSwitchFace) {
    const ControlSpec& sw = row(ParamId::MonoCheck);
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        PaintModel m = modelOn(kOpeningPage);
        m.values[ParamId::MonoCheck] = on ? 1.0 : 0.0;
        const Frame f = frameOf(m);
        EXPECT_TRUE(shows(f, static_cast<int>(sw.x) + 3, static_cast<int>(sw.y) + 3,
                          on ? kColorMonoCheckOn : kColorButtonFace));
        // The caption in the middle of the switch: orange when on, green when off.
        const int x0 = static_cast<int>(sw.x) + 1, y0 = static_cast<int>(sw.y) + 1;
        const int x1 = static_cast<int>(sw.x + sw.width) - 2, y1 = static_cast<int>(sw.y + sw.height) - 2;
        EXPECT_LE(closestIn(f, x0, y0, x1, y1, on ? kColorOrange : kColorGreen), 12);
        EXPECT_GT(closestIn(f, x0, y0, x1, y1, on ? kColorGreen : kColorOrange), 40);
    }
}

TEST(PaintFrame, WaveformIconClosesOnlyTheSaws) {
    const ControlSpec& w = row(ParamId::Waveform);
    // The saws' vertical edge at the icon's right end, x + width - 13, a little above the middle.
    const int edgeX = static_cast<int>(w.x + w.width - 13.0f);
    const int edgeY = static_cast<int>(w.y + w.height / 2.0f - 3.0f);
    // The icon rounds 3e to the nearest shape: 0.55 is already the sine.
    const std::pair<double, bool> cases[] = {
        {0.0, true}, {1.0 / 3, true}, {0.55, false}, {2.0 / 3, false}, {1.0, false}};
    for (const auto& [value, edge] : cases) {
        SCOPED_TRACE(value);
        PaintModel m = modelOn(kOpeningPage);
        m.values[ParamId::Waveform] = value;
        const Frame f = frameOf(m);
        const int ink = std::max(colourDistance(f->pixel(edgeX - 1, edgeY), kColorButtonFace),
                                 colourDistance(f->pixel(edgeX, edgeY), kColorButtonFace));
        if (edge)
            EXPECT_GT(ink, 40);
        else
            EXPECT_LT(ink, 10);
    }
}

TEST(PaintFrame, HoverRingAroundTheHoveredKnobOnly) {
    const ControlSpec& cutoff = row(ParamId::Cutoff);
    const int x = static_cast<int>(cutoff.x);
    const int y = static_cast<int>(cutoff.y + cutoff.width + 8);
    PaintModel m = modelOn(kOpeningPage);
    const Frame plainFrame = frameOf(m);
    EXPECT_LE(closestAround(plainFrame, x, y, 1, kColorPanel), 2);
    m.hoverIndex = controlIndexOf(ParamId::Cutoff);
    const Frame hovered = frameOf(m);
    // A light, partly transparent ring: the pixel on it is clearly brighter than the panel.
    const Argb p = std::max(hovered->pixel(x, y - 1), hovered->pixel(x, y));
    EXPECT_GT(colourDistance(p, kColorPanel), 30);
}

TEST(PaintFrame, TopButtonHighlightFollowsTheHoveredZone) {
    for (const TopButtonSpec& b : kTopButtons) {
        PaintModel m = modelOn(kOpeningPage);
        m.hoverZone = b.zone;
        const Frame f = frameOf(m);
        for (const TopButtonSpec& other : kTopButtons)
            EXPECT_TRUE(shows(f, static_cast<int>(other.box.x) + 2, static_cast<int>(other.box.y) + 2,
                              other.zone == b.zone ? kColorSelected : kColorPanel))
                << b.text << " hovered, probing " << other.text;
    }
}

TEST(PaintFrame, GatorBoxesLightPerPattern) {
    struct Case {
        int pattern;
        std::vector<int> litBoxes; // numbered 1..8 as on screen
    };
    const Case cases[] = {
        {0, {1, 2, 3, 4, 5, 6, 7, 8}},
        {1, {2, 4, 6, 8}},
        {2, {1, 3, 4, 5, 7, 8}},
        {3, {1, 3, 5, 6, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        PaintModel m = modelOn(static_cast<std::int32_t>(EditorPage::GatorPage));
        m.values[ParamId::GatorPattern] = plain(ParamId::GatorPattern, c.pattern);
        m.values[ParamId::GatorGateLength] = plain(ParamId::GatorGateLength, 50.0);
        const Frame f = frameOf(m);
        for (int n = 0; n < 8; ++n) {
            const bool lit = std::find(c.litBoxes.begin(), c.litBoxes.end(), n + 1) != c.litBoxes.end();
            const int x = static_cast<int>(gatorStepX(n));
            EXPECT_TRUE(shows(f, x + 2, 560, lit ? kColorOrange : kColorWell)) << "box " << n + 1;
            EXPECT_TRUE(shows(f, x + 20, 560, lit ? kColorOrange : kColorWell)) << "box " << n + 1;
            EXPECT_TRUE(shows(f, x + 24, 560, kColorWell)) << "box " << n + 1; // 50 % fills 22 of 44 pixels
        }
    }
    PaintModel m = modelOn(static_cast<std::int32_t>(EditorPage::GatorPage));
    m.values[ParamId::GatorGateLength] = 1.0; // 95 %: 41.8 pixels
    const Frame f = frameOf(m);
    EXPECT_TRUE(shows(f, 53 + 40, 560, kColorOrange));
    EXPECT_TRUE(shows(f, 53 + 43, 560, kColorWell));
}

TEST(EnvelopePreview, SegmentWidths) {
    const EnvelopeSegments d = envelopeSegments(2, 180, 55);
    EXPECT_NEAR(d.attack, 47.2, 0.05);
    EXPECT_NEAR(d.decay, 159.4, 0.05);
    EXPECT_FLOAT_EQ(d.sustain, 92.0f);
    EXPECT_NEAR(d.release, 103.3, 0.05);
    EXPECT_NEAR(d.x[4], 462.0, 1e-3);
    const EnvelopeSegments slow = envelopeSegments(2000, 10, 8);
    EXPECT_NEAR(slow.attack, 217.4, 0.05);
    EXPECT_NEAR(slow.decay, 47.0, 0.05);
    EXPECT_NEAR(slow.release, 45.6, 0.05);
    EXPECT_NEAR(slow.x[4], 462.0, 1e-3);
}

TEST(EnvelopePreview, CurveShape) {
    const EnvelopeSegments s = envelopeSegments(2, 180, 55);
    const auto held = envelopeCurve(s, 70.0);
    EXPECT_FLOAT_EQ(held[0].y, 642.0f);
    EXPECT_FLOAT_EQ(held[1].y, 513.0f);
    EXPECT_NEAR(held[34].y, 551.7, 1e-3); // the sustain point
    EXPECT_NEAR(held[33].y, 551.7, 0.05); // decay ends at the sustain level
    EXPECT_NEAR(held[66].x, 462.0, 1e-3);
    EXPECT_NEAR(held[66].y, 642.0, 0.01);
    for (std::size_t i = 2; i < 34; ++i)
        EXPECT_GE(held[i].y, held[i - 1].y) << i; // decay only falls
    const auto pluck = envelopeCurve(s, 0.0);
    for (std::size_t i = 34; i < 67; ++i)
        EXPECT_NEAR(pluck[i].y, 642.0, 0.01) << i;
    const auto organ = envelopeCurve(s, 100.0);
    for (std::size_t i = 1; i < 35; ++i)
        EXPECT_NEAR(organ[i].y, 513.0, 0.01) << i;
}

TEST(EnvelopePreview, FillStrengthFollowsTheMode) {
    // Inside the curve under the held sustain, left of the note-off marker.
    for (const bool adsr : {false, true}) {
        PaintModel m = modelOn(static_cast<std::int32_t>(EditorPage::AmpEnvelopePage));
        m.values[ParamId::AmpEnvelopeMode] = adsr ? 1.0 : 0.0;
        const Frame f = frameOf(m);
        const Argb fill = adsr ? 0x2394edae : 0x0f94edae;
        EXPECT_LE(colourDistance(f->pixel(330, 600), blend(fill, kColorPanel)), 3) << (adsr ? "ADSR" : "CLASSIC");
        // Above the curve there is no fill.
        EXPECT_TRUE(shows(f, 330, 530, kColorPanel));
    }
}

TEST(StereoField, ImagePlacement) {
    struct Case {
        double width, position, depth;
        bool mono;
        float x, y, half;
    };
    const Case cases[] = {
        {200, -100, 0, false, 111, 650, 110},
        {100, 0, 0, false, 266, 650, 59},
        {0, 50, 1, false, 343.5f, 536, 6},
        {200, -100, 0.5, true, 266, 593, 8},
    };
    for (const Case& c : cases) {
        ParamValues v = normalizedDefaults();
        v[ParamId::SpatialWidth] = plain(ParamId::SpatialWidth, c.width);
        v[ParamId::SpatialPosition] = plain(ParamId::SpatialPosition, c.position);
        v[ParamId::SpatialDepth] = c.depth;
        v[ParamId::MonoCheck] = c.mono ? 1.0 : 0.0;
        const StereoImage image = stereoImage(v);
        EXPECT_NEAR(image.centreX, c.x, 1e-3);
        EXPECT_NEAR(image.centreY, c.y, 1e-3);
        EXPECT_NEAR(image.halfWidth, c.half, 1e-3);
    }
}

TEST(StereoField, ImageIsDrawnWhereItSitsAndClippedToTheField) {
    PaintModel m = modelOn(kOpeningPage);
    m.values[ParamId::SpatialWidth] = 1.0;    // 200 %
    m.values[ParamId::SpatialPosition] = 0.0; // -100 %
    m.values[ParamId::SpatialDepth] = 0.0;
    m.values[ParamId::SpatialDryWet] = 1.0;
    const Frame f = frameOf(m);
    EXPECT_TRUE(shows(f, 111, 650, kColorGreen));  // the centre dot
    EXPECT_TRUE(shows(f, 70, 649, kColorGreen));   // the span line inside the field
    EXPECT_TRUE(shows(f, 40, 649, kColorPanel));   // ...cut at the field's left edge
    EXPECT_FALSE(shows(f, 266, 650, kColorGreen)); // nothing of the image at the centre

    m.values[ParamId::MonoCheck] = 1.0;
    const Frame mono = frameOf(m);
    EXPECT_TRUE(shows(mono, 266, 650, kColorOrange));
    EXPECT_TRUE(shows(mono, 269, 649, kColorOrange));
    EXPECT_FALSE(shows(mono, 111, 650, kColorGreen));
    EXPECT_FALSE(shows(mono, 250, 649, kColorOrange)); // half-width 8 only

    m.values[ParamId::MonoCheck] = 0.0;
    m.values[ParamId::SpatialDryWet] = 0.0;
    const Frame dry = frameOf(m);
    EXPECT_TRUE(shows(dry, 111, 650, kColorTextDim));
    EXPECT_LE(colourDistance(dry->pixel(150, 640), blend(0x0e94edae, kColorWell)), 3); // the fainter ellipse
}

// The probes of the tests above, on frames of every client size a host may give: scale
// 1, 1.25 and 2, half size, and squeezed vertically. Each sits inside its area, away
// from text (whose font differs between systems) and from edges.
TEST(PaintFrame, StretchesToAnyClientSize) {
    struct Probe {
        const char* what;
        float x, y; // design pixels
        Argb colour;
        // Thin strokes: the nearest pixel this far around may show it. Wine's GDI+ draws
        // pens without anti-aliasing and rounds a 1.5-pixel pen to one row, which may land
        // a row off.
        int radius = 0;
    };
    struct Scene {
        const char* what;
        PaintModel model;
        std::vector<Probe> probes;
    };
    const ControlSpec& cutoff = row(ParamId::Cutoff);
    const ControlSpec& decay = row(ParamId::AmpDecay);
    const ControlSpec& mono = row(ParamId::MonoCheck);
    const auto arcTop = [](const ControlSpec& c) { return c.y - c.width - 4; };

    std::vector<Scene> scenes;
    {
        PaintModel m = modelOn(static_cast<std::int32_t>(EditorPage::CrushDistPage));
        m.values[ParamId::Cutoff] = 1.0;
        scenes.push_back({"panels, stripes, tabs, arcs",
                          m,
                          {{"background", 5, 5, kColorBackground},
                           {"background between sections and tabs", 500, 377, kColorBackground},
                           {"inside OSCILLATOR", 300, 360, kColorPanel},
                           {"OSCILLATOR stripe", 23, 200, kColorGreen},
                           {"PERFORMANCE stripe", 801, 200, kColorOrange},
                           {"BITCRUSHER stripe", 23, 600, kColorOrange},
                           {"gap between the lower panels", 520, 600, kColorBackground},
                           {"selected tab's accent", 22 + 125 + 60, 419.5, kColorOrange},
                           {"an idle tab", 22 + 250 + 60, 419.5, kColorPanel},
                           {"full value arc", cutoff.x, arcTop(cutoff), kColorGreen, 1}}});
    }
    {
        PaintModel m = modelOn(static_cast<std::int32_t>(EditorPage::AmpEnvelopePage));
        m.values[ParamId::AmpEnvelopeMode] = 0.0;
        m.values[ParamId::AmpDecay] = 1.0;
        m.values[ParamId::Cutoff] = 0.0;
        scenes.push_back({"dimmed knob, empty arc",
                          m,
                          {{"dimmed AMP DECAY arc", decay.x, arcTop(decay), kColorTextDim, 1},
                           {"Cutoff's track without a value", cutoff.x, arcTop(cutoff), kColorLine, 1},
                           {"AMPLITUDE ENVELOPE stripe", 23, 700, kColorGreen}}});
    }
    {
        PaintModel m = modelOn(kOpeningPage);
        m.values[ParamId::MonoCheck] = 0.0;
        m.values[ParamId::SpatialWidth] = 1.0;    // 200 %
        m.values[ParamId::SpatialPosition] = 0.0; // -100 %
        m.values[ParamId::SpatialDepth] = 0.0;
        m.values[ParamId::SpatialDryWet] = 1.0;
        scenes.push_back({"stereo field, MONO CHECK off",
                          m,
                          {{"switch face off", mono.x + 3, mono.y + 3, kColorButtonFace},
                           {"the image's centre dot", 111, 650, kColorGreen},
                           {"the span cut at the field's left edge", 40, 650, kColorPanel},
                           {"field background", 300, 530, kColorWell}}});
        m.values[ParamId::MonoCheck] = 1.0;
        scenes.push_back({"stereo field, MONO CHECK on",
                          m,
                          {{"switch face on", mono.x + 3, mono.y + 3, kColorMonoCheckOn},
                           {"the mono image in the middle", 266, 650, kColorOrange},
                           {"nothing left of it", 111, 650, kColorWell}}});
    }
    {
        PaintModel m = modelOn(static_cast<std::int32_t>(EditorPage::GatorPage));
        m.values[ParamId::GatorPattern] = plain(ParamId::GatorPattern, 1); // OFFBEAT
        m.values[ParamId::GatorGateLength] = plain(ParamId::GatorGateLength, 50.0);
        scenes.push_back({"gator boxes",
                          m,
                          {{"box 1 dark", gatorStepX(0) + 10, 570, kColorWell},
                           {"box 2 lit", gatorStepX(1) + 10, 570, kColorOrange},
                           {"box 2 beyond its 50 % fill", gatorStepX(1) + 33, 570, kColorWell}}});
    }

    struct Size {
        int width, height;
    };
    const Size sizes[] = {{1040, 780}, {1300, 975}, {2080, 1560}, {520, 390}, {1040, 390}};
    for (const Scene& scene : scenes) {
        for (const Size& size : sizes) {
            SCOPED_TRACE(testing::Message() << scene.what << " at " << size.width << " x " << size.height);
            const Frame f = frameOf(scene.model, size.width, size.height);
            ASSERT_EQ(f->width(), size.width);
            ASSERT_EQ(f->height(), size.height);
            const double sx = size.width / 1040.0, sy = size.height / 780.0;
            for (const Probe& p : scene.probes) {
                const int x = static_cast<int>(p.x * sx);
                const int y = static_cast<int>(p.y * sy);
                EXPECT_LE(closestAround(f, x, y, p.radius, p.colour), 6)
                    << p.what << ": " << std::hex << f->pixel(x, y) << " at " << std::dec << x << ", " << y;
            }
        }
    }

    // Squeezed vertically: the tab row is where the design's 400 lands, the stripe higher up.
    const Frame squeezed = frameOf(scenes[0].model, 1040, 390);
    EXPECT_TRUE(shows(squeezed, 23, 100, kColorGreen));
    EXPECT_TRUE(shows(squeezed, 30, 200, kColorPanel));
}

} // namespace
} // namespace zorvane
