#include "editor/painter.h"

#include "editor/displays.h"
#include "editor/sequencer_layout.h"
#include "editor/sequencer_painter.h"
#include "engine/plugin_ids.h"
#include "params/param_specs.h"
#include "params/param_text.h"
#include "presets/morph.h"

#include <array>
#include <cmath>
#include <string>

namespace zorvane {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Values from the controller are normalised already; a stray NaN must not reach
// the geometry.
double unit(double x) { return sanitizeNormalized(x); }
bool on(const ParamValues& v, ParamId id) { return unit(v[id]) >= 0.5; }

void drawPanelsOf(Canvas& canvas, std::int32_t page) {
    for (const SectionPanel& s : kSectionPanels)
        if (s.page == page) drawSectionPanel(canvas, s.box, s.title, s.number, accentColour(s.accent));
}

// Regular, centred: most page texts.
void note(Canvas& canvas, const char* text, float x, float y, float w, float h, float size, Argb colour) {
    canvas.drawText(text, x, y, w, h, {size, colour, false, true});
}

void drawHeader(Canvas& canvas, const PaintModel& m) {
    static constexpr std::array<Point, 7> kLogo{{{25, 51}, {32, 25}, {47, 36}, {62, 25}, {69, 51}, {47, 67}, {25, 51}}};
    canvas.drawPolyline({kColorGreen, 2.5f}, kLogo);
    canvas.drawText("ZORVANE", 85, 20, 315, 42, {31, kColorText, true, false});
    canvas.drawText("MONOPHONIC ACID SYNTHESIZER", 87, 59, 350, 22, {11, kColorTextDim, false, false});

    const Rect& f = kPresetFieldRect;
    canvas.fillRect(f.x, f.y, f.width, f.height, kColorPanel);
    const Rect& n = kPresetNameTextBox;
    canvas.drawText(m.presetName, n.x, n.y, n.width, n.height, {14, kColorGreen, true, false});
    const TextStyle arrow{19, kColorText, true, true};
    canvas.drawText("<", kPreviousPresetBox.x, kPreviousPresetBox.y, kPreviousPresetBox.width,
                    kPreviousPresetBox.height, arrow);
    canvas.drawText(">", kNextPresetBox.x, kNextPresetBox.y, kNextPresetBox.width, kNextPresetBox.height, arrow);

    const Rect& c = kPresetCaptionBox;
    canvas.drawText(presetCaptionText(m.presetCaption), c.x, c.y, c.width, c.height, {10, kColorTextDim, false, false});

    for (const TopButtonSpec& b : kTopButtons) {
        const Rect& r = b.box;
        canvas.fillRect(r.x, r.y, r.width, r.height, m.hoverZone == b.zone ? kColorSelected : kColorPanel);
        const Argb textColour = b.zone == TopZone::SaveAs ? kColorGreen : kColorText;
        canvas.drawText(b.text, r.x, r.y, r.width, r.height, {10, textColour, true, true});
    }
    drawSequencerToggle(canvas, m.sequencer, m.hoverZone == TopZone::Sequencer);
}

void drawUpperSections(Canvas& canvas) {
    drawSectionPanel(canvas, kSectionPanels[0].box, kSectionPanels[0].title, kSectionPanels[0].number, kColorGreen);
    drawSectionPanel(canvas, kSectionPanels[1].box, kSectionPanels[1].title, kSectionPanels[1].number, kColorGreen);
    note(canvas, "24 dB / oct", 574, 115, 165, 22, 10, kColorTextDim);
    drawSectionPanel(canvas, kSectionPanels[2].box, kSectionPanels[2].title, kSectionPanels[2].number, kColorOrange);
    canvas.drawText("FILTER / BITE / DRIVE", 808, 308, 202, 20, {10, kColorOrange, true, true});
    note(canvas, "One lane. A full transformation.", 808, 333, 202, 18, 10, kColorTextDim);
    note(canvas, "VELOCITY  >  ACCENT", 42, 313, 267, 19, 10, kColorTextDim);
    note(canvas, "OVERLAPPING NOTES  >  GLIDE", 42, 335, 267, 19, 10, kColorTextDim);
}

void drawTabs(Canvas& canvas, const PaintModel& m) {
    for (std::int32_t k = 0; k < kEditorPageCount; ++k) {
        const Rect r = tabRect(k);
        const bool selected = k == m.currentPage;
        canvas.fillRect(r.x, r.y, r.width, r.height, selected ? kColorSelected : kColorPanel);
        if (selected)
            canvas.fillRect(r.x, 418, r.width, 3, accentColour(kTabSpecs[static_cast<std::size_t>(k)].accent));
        canvas.drawText(tabCaption(k, m.values[ParamId::MonoCheck]), r.x, r.y, r.width, r.height,
                        {10, selected ? kColorText : kColorTextDim, true, true});
    }
}

void drawPageContent(Canvas& canvas, const PaintModel& m) {
    const ParamValues& v = m.values;
    const std::int32_t page = m.currentPage;
    drawPanelsOf(canvas, page);
    switch (static_cast<EditorPage>(page)) {
    case EditorPage::AmpEnvelopePage: {
        note(canvas,
             on(v, ParamId::AmpEnvelopeMode) ? "ADSR shapes volume; FILTER DECAY stays independent."
                                             : "CLASSIC preserves old sounds. Turn an ADSR knob to activate.",
             428, 443, 529, 28, 11, kColorTextDim);
        drawAdsrPreview(canvas, v);
        canvas.fillRect(498, 490, 1, 202, kColorLine);
        static constexpr std::array<const char*, 4> kStages{"Fade in", "Peak to sustain", "Held level",
                                                            "Fade after note-off"};
        for (int i = 0; i < 4; ++i)
            note(canvas, kStages[static_cast<std::size_t>(i)], 503.0f + 130.0f * static_cast<float>(i), 623, 110, 30,
                 10, kColorTextDim);
        note(canvas, "LEGATO keeps the envelope across overlapping notes.", 517, 686, 475, 20, 10, kColorTextDim);
        break;
    }
    case EditorPage::CrushDistPage:
        note(canvas, "Lower bits and reduce the sample rate for digital grit.", 49, 660, 440, 24, 11, kColorTextDim);
        note(canvas, "Drive adds harmonics. Tone shapes the distorted signal.", 550, 660, 445, 24, 11, kColorTextDim);
        break;
    case EditorPage::DelayPage:
        note(canvas, delaySyncChoice(v) == 9 ? "3/4 = THREE QUARTER-NOTE BEATS" : "SYNC follows the host tempo", 580,
             443, 365, 28, 11, kColorTextDim);
        break;
    case EditorPage::ReverbPage:
        note(canvas, "ROOM / HALL / PLATE  -  DECAY: AUTO or seconds", 420, 443, 520, 28, 11, kColorTextDim);
        break;
    case EditorPage::SpatializerPage: {
        const bool haas = on(v, ParamId::SpatialMode);
        note(canvas,
             haas ? "HAAS: short L/R delays / check the mono sound"
                  : "M/S SAFE: preserve the centre / widen the upper band",
             394, 443, 562, 28, 11, kColorTextDim);
        drawStereoField(canvas, v);
        canvas.fillRect(498, 490, 1, 212, kColorLine);
        note(canvas, haas ? "Independent delays / 0-30 ms" : "Haas delays inactive in M/S SAFE", 507, 703, 235, 16, 9,
             kColorTextDim);
        note(canvas, "Listen to the final mono sum", 787, 664, 212, 18, 10, kColorTextDim);
        note(canvas, haas ? "WIDTH: 100% = Haas stereo" : "WIDTH: 100% = original", 787, 691, 212, 18, 10,
             kColorTextDim);
        break;
    }
    case EditorPage::PhaserFlangerPage:
        note(canvas, "Six-stage stereo sweep", 200, 443, 290, 28, 10, kColorTextDim);
        note(canvas, "Short modulated stereo delays", 707, 443, 290, 28, 10, kColorTextDim);
        break;
    case EditorPage::CompressorPage:
        note(canvas, "Linked stereo / soft knee / parallel compression", 390, 443, 570, 28, 11, kColorTextDim);
        note(canvas, "THRESHOLD sets where compression starts. RATIO controls its strength.", 45, 633, 950, 24, 12,
             kColorText);
        note(canvas, "ATTACK keeps or softens transients. RELEASE shapes the recovery.", 45, 661, 950, 22, 11,
             kColorTextDim);
        note(canvas, "DRY / WET: 0% bypass / 100% compressed. MAKEUP restores level.", 45, 689, 950, 20, 11,
             kColorTextDim);
        break;
    case EditorPage::GatorPage:
        canvas.drawText("PATTERN", 530, 443, 85, 28, {10, kColorTextDim, true, false});
        note(canvas, "8-step rhythm / each step follows RATE", 43, 490, 437, 20, 11, kColorTextDim);
        drawGatorSteps(canvas, v);
        canvas.fillRect(498, 490, 1, 202, kColorLine);
        note(canvas, "DEPTH is the main knob: 0% original / 100% chopped.", 510, 632, 490, 24, 11, kColorText);
        note(canvas, "SMOOTH rounds the edges to avoid clicks.", 510, 662, 490, 24, 11, kColorTextDim);
        note(canvas, "Follows the song position during playback; retriggers on a new phrase when stopped.", 43, 689,
             950, 20, 10, kColorTextDim);
        break;
    }
}

// What MORPH would make of every value, as the engine computes it, beside the
// unmorphed plain values.
struct MorphTargets {
    ParamValues plain{};
    ParamValues morphed{};

    // A value that MORPH leaves alone gets no change arc, even where the round
    // trip through a stepped plain value would not land on its normalised value
    // again (a host may automate "Octave" to 0.3, which plays as 1/3).
    bool moves(ParamId id) const { return morphed[id] != plain[id]; }
};

MorphTargets morphTargets(const ParamValues& normalized) {
    MorphTargets t;
    for (std::size_t i = 0; i < kParamCount; ++i)
        t.plain[i] = normalizedToPlain(paramAt(i), unit(normalized[i]));
    t.morphed = t.plain;
    applyMorph(t.morphed);
    return t;
}

void drawWaveformIcon(Canvas& canvas, const ControlSpec& c, double e, Argb colour) {
    const int k = static_cast<int>(std::floor(3.0 * unit(e) + 0.5));
    std::array<Point, 41> pts{};
    for (int j = 0; j <= 40; ++j) {
        const double u = j / 40.0;
        double level = 0.0;
        switch (k) {
        case 0: level = 2.0 * u - 1.0; break;
        case 1: level = 1.0 - 2.0 * u; break;
        case 2: level = std::sin(2.0 * kPi * u); break;
        default: level = u < 0.5 ? 1.0 : -1.0; break;
        }
        pts[static_cast<std::size_t>(j)] = {static_cast<float>(c.x + c.width - 45.0 + 32.0 * u),
                                            static_cast<float>(c.y + c.height / 2.0 - 7.0 * level)};
    }
    const Pen pen{colour, 1.3f};
    canvas.drawPolyline(pen, pts);
    if (k == 0 || k == 1) canvas.drawLine(pen, pts[40].x, pts[40].y, pts[40].x, pts[0].y);
}

void drawButton(Canvas& canvas, const ControlSpec& c, double e, Argb colour, const ParamValues& v) {
    const ParamId id = controlParam(c);
    canvas.fillRect(c.x, c.y, c.width, c.height, kColorButtonFace);
    const std::string text = id == ParamId::DelaySync ? delaySyncChoiceLabel(v) : formatParamValue(id, e);
    if (id == ParamId::Waveform) {
        canvas.drawText(text, c.x + 7, c.y, c.width - 51, c.height, {10, colour, true, false});
        drawWaveformIcon(canvas, c, e, colour);
    } else if (id == ParamId::MonoCheck) {
        const bool active = unit(e) >= 0.5;
        canvas.fillRect(c.x, c.y, c.width, c.height, active ? kColorMonoCheckOn : kColorButtonFace);
        canvas.drawText(text, c.x, c.y, c.width, c.height, {11, active ? kColorOrange : kColorGreen, true, true});
    } else {
        canvas.drawText(text + "  v", c.x, c.y, c.width, c.height, {11, colour, true, true});
    }
}

void drawKnob(Canvas& canvas, const ControlSpec& c, double rawValue, Argb colour, const MorphTargets& targets,
              bool hovered) {
    const ParamId id = controlParam(c);
    const float X = c.x;
    const float Y = c.y;
    const float R = c.width;
    const double e = unit(rawValue);

    drawKnobFace(canvas, X, Y, R, e, colour);

    if (id != ParamId::Morph && targets.moves(id)) {
        const double m = unit(plainToNormalized(id, targets.morphed[id]));
        if (std::fabs(m - e) > 0.0001)
            canvas.drawArc({kColorOrange, 1.5f}, X - R - 8, Y - R - 8, 2 * R + 16, 2 * R + 16,
                           static_cast<float>(135.0 + 270.0 * e), static_cast<float>(270.0 * (m - e)));
    }

    TextStyle caption{10, kColorTextDim, true, true};
    if (id == ParamId::Morph)
        caption = {17, kColorOrange, true, true};
    else if (id == ParamId::Cutoff || id == ParamId::Resonance)
        caption.size = 12;
    const Rect cb = knobCaptionBox(c);
    canvas.drawText(c.label, cb.x, cb.y, cb.width, cb.height, caption);

    const Rect vb = knobValueBox(c);
    canvas.drawText(formatParamValue(id, rawValue), vb.x, vb.y, vb.width, vb.height,
                    {R > 35.0f ? 14.0f : 11.0f, colour, false, true});

    if (hovered) canvas.drawEllipse({kColorHoverRing, 1.0f}, X - R - 8, Y - R - 8, 2 * R + 16, 2 * R + 16);
}

void drawControls(Canvas& canvas, const PaintModel& m) {
    const MorphTargets targets = morphTargets(m.values);
    for (std::size_t i = 0; i < kControlSpecs.size(); ++i) {
        const ControlSpec& c = kControlSpecs[i];
        if (!isLive(c, m.currentPage)) continue;
        if (m.sequencer.shown && c.page != kAlwaysShown) continue; // under the sequencer page
        const ParamId id = controlParam(c);
        const double e = m.values[id];
        const Argb colour = isInactive(id, m.values) ? kColorTextDim : accentColour(parameterAccent(id));
        if (c.isButton)
            drawButton(canvas, c, e, colour, m.values);
        else
            drawKnob(canvas, c, e, colour, targets, m.hoverIndex == static_cast<std::int32_t>(i));
    }
}

void drawFooter(Canvas& canvas, const PaintModel& m) {
    canvas.fillRect(22, 738, 996, 1, kColorLine);
    const bool overSequencer = m.sequencer.shown && m.hoverZone == TopZone::None && m.sequencer.hover >= 0;
    const std::string help =
        overSequencer ? sequencerHelpLine(m.sequencer.hover) : footerHelpLine(m.hoverZone, m.hoverIndex);
    canvas.drawText(help, 24, 746, 885, 22, {10, kColorTextDim, false, false});
    canvas.drawText(std::string("v") + kPluginVersion, 930, 746, 88, 22, {11, kColorTextDim, false, true});
}

} // namespace

void drawSectionPanel(Canvas& canvas, const Rect& b, const char* title, const char* number, Argb accent) {
    canvas.fillRect(b.x, b.y, b.width, b.height, kColorPanel);
    canvas.fillRect(b.x, b.y, 3, b.height, accent);
    canvas.drawText(title, b.x + 16, b.y + 8, b.width - 57, 21, {13, kColorText, true, false});
    canvas.drawText(number, b.x + b.width - 39, b.y + 8, 26, 21, {11, accent, true, false});
}

void drawKnobFace(Canvas& canvas, float X, float Y, float R, double e, Argb colour) {
    e = unit(e);
    canvas.fillEllipse(X - R, Y - R, 2 * R, 2 * R, kColorWell);
    canvas.drawArc({kColorLine, 3.0f}, X - R - 4, Y - R - 4, 2 * R + 8, 2 * R + 8, 135.0f, 270.0f);
    canvas.drawArc({colour, 3.0f}, X - R - 4, Y - R - 4, 2 * R + 8, 2 * R + 8, 135.0f, static_cast<float>(270.0 * e));
    const double theta = (135.0 + 270.0 * e) * kPi / 180.0;
    canvas.drawLine({kColorText, 2.3f}, static_cast<float>(X + 0.48 * R * std::cos(theta)),
                    static_cast<float>(Y + 0.48 * R * std::sin(theta)),
                    static_cast<float>(X + 0.83 * R * std::cos(theta)),
                    static_cast<float>(Y + 0.83 * R * std::sin(theta)));
}

Accent parameterAccent(ParamId id) {
    const std::size_t i = index(id);
    if ((i >= 12 && i <= 17) || i == 57 || i >= 66) return Accent::Orange;
    return Accent::Green;
}

bool isInactive(ParamId id, const ParamValues& v) {
    switch (id) {
    case ParamId::AmpAttack:
    case ParamId::AmpDecay:
    case ParamId::AmpSustain:
    case ParamId::Release: return !on(v, ParamId::AmpEnvelopeMode);
    case ParamId::DelayLowCut:
    case ParamId::DelayHighCut: return !on(v, ParamId::DelayFilters);
    case ParamId::DelayTime: return delaySyncChoice(v) != 0;
    case ParamId::HaasLeftDelay:
    case ParamId::HaasRightDelay: return !on(v, ParamId::SpatialMode);
    default: return false;
    }
}

void paint(Canvas& canvas, const PaintModel& model) {
    canvas.clear(kColorBackground);
    drawHeader(canvas, model);
    drawUpperSections(canvas);
    if (model.sequencer.shown) {
        drawSequencerPage(canvas, model.sequencer);
    } else {
        drawTabs(canvas, model);
        if (model.currentPage >= 0 && model.currentPage < kEditorPageCount) drawPageContent(canvas, model);
    }
    drawControls(canvas, model);
    drawFooter(canvas, model);
}

} // namespace zorvane
