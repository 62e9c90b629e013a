#include "editor/sequencer_painter.h"

#include "editor/painter.h"
#include "editor/sequencer_layout.h"
#include "sequencer/sequencer_params.h"

#include <array>
#include <cmath>
#include <string>

namespace zorvane {

namespace {

using K = SequencerControlKind;

// Regular, centred; and bold, centred.
TextStyle plainCentred(float size, Argb colour) { return {size, colour, false, true}; }
TextStyle boldCentred(float size, Argb colour) { return {size, colour, true, true}; }

void outline(Canvas& canvas, const Rect& r, const Pen& pen) {
    const std::array<Point, 5> corners{
        {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}, {r.x, r.y}}};
    canvas.drawPolyline(pen, corners);
}

// A section panel whose corner shows no group number: the sequencer's parameters
// belong to no unit of the sound.
void drawPanel(Canvas& canvas, const Rect& b, const char* title, Argb accent) {
    canvas.fillRect(b.x, b.y, b.width, b.height, kColorPanel);
    canvas.fillRect(b.x, b.y, 3, b.height, accent);
    canvas.drawText(title, b.x + 16, b.y + 8, b.width - 57, 21, {13, kColorText, true, false});
}

Rect boxOf(const SequencerControl& c) { return {c.x, c.y, c.width, c.height}; }
const SequencerControl& controlOf(K kind, int index = 0) {
    return kSequencerControls[static_cast<std::size_t>(sequencerControlIndex(kind, index))];
}

std::string percentText(double x) { return std::to_string(std::lround(100.0 * x)) + " %"; }

// A value that drags like a knob, drawn as a button with a level bar along its foot.
void drawField(Canvas& canvas, const Rect& r, const char* label, const std::string& value, double fraction,
               Argb accent) {
    canvas.fillRect(r.x, r.y, r.width, r.height, kColorButtonFace);
    canvas.drawText(label, r.x + 10, r.y, r.width / 2 - 10, r.height - 3, {10, kColorTextDim, true, false});
    canvas.drawText(value, r.x + r.width / 2, r.y, r.width / 2 - 6, r.height - 3, boldCentred(11, accent));
    canvas.fillRect(r.x, r.y + r.height - 3, r.width, 3, kColorLine);
    canvas.fillRect(r.x, r.y + r.height - 3, static_cast<float>(r.width * fraction), 3, accent);
}

void drawHeaderRow(Canvas& canvas, const SequencerView& v) {
    canvas.drawText("PATTERN", 200, 394, 60, 28, {10, kColorTextDim, true, false});
    for (int k = 0; k < kPatternCount; ++k) {
        const Rect r = patternButtonBox(k);
        const bool selected = k == v.patternIndex;
        canvas.fillRect(r.x, r.y, r.width, r.height, selected ? kColorSelected : kColorButtonFace);
        if (selected) canvas.fillRect(r.x, r.y + r.height - 3, r.width, 3, kColorGreen);
        canvas.drawText(std::to_string(k + 1), r.x, r.y, r.width, r.height,
                        boldCentred(11, selected ? kColorText : kColorTextDim));
    }
    const Rect sw = boxOf(controlOf(K::PowerSwitch));
    canvas.fillRect(sw.x, sw.y, sw.width, sw.height, v.on ? kColorMonoCheckOn : kColorButtonFace);
    const std::string text = std::string("SEQUENCER: ") + kSequencerSwitchLabels[v.on ? 1 : 0];
    canvas.drawText(text, sw.x, sw.y, sw.width, sw.height, boldCentred(11, v.on ? kColorOrange : kColorGreen));
}

void drawStepColumn(Canvas& canvas, const SequencerView& v, int s) {
    const SequencerStep& step = v.pattern.steps[static_cast<std::size_t>(s)];
    const bool inLength = s < v.pattern.length;
    const bool playing = s == v.playingStep;
    const bool sounds = inLength && step.kind == StepKind::Note;
    // Steps past the length keep their contents but do not play: drawn as empty frames.
    const auto cell = [&](StepRow row) {
        const Rect r = stepCell(row, s);
        if (inLength)
            canvas.fillRect(r.x, r.y, r.width, r.height, kColorWell);
        else
            outline(canvas, {r.x + 0.5f, r.y + 0.5f, r.width - 1, r.height - 1}, {kColorLine, 1.0f});
        return r;
    };

    Rect r = stepCell(StepRow::Number, s);
    if (playing)
        canvas.fillRect(r.x, r.y, r.width, r.height, kColorGreen);
    else
        cell(StepRow::Number);
    const Argb numberColour = playing      ? kColorBackground
                              : !inLength  ? kColorLine
                              : s % 4 == 0 ? kColorText
                                           : kColorTextDim;
    canvas.drawText(std::to_string(s + 1), r.x, r.y, r.width, r.height, boldCentred(9, numberColour));

    r = cell(StepRow::Note);
    if (sounds) {
        // The note's height from an octave down (empty) to the top of an octave up (full).
        const double height = (12 * step.octave + step.note + 12) / 35.0;
        const float bar = 4.0f + static_cast<float>((r.height - 10.0f) * height);
        canvas.fillRect(r.x + 3, r.y + r.height - 3 - bar, r.width - 6, bar,
                        step.accent ? kColorAccentPitchBar : kColorPitchBar);
    }
    const Argb noteColour = !inLength                     ? kColorLine
                            : step.kind == StepKind::Note ? (step.accent ? kColorOrange : kColorGreen)
                            : step.kind == StepKind::Tie  ? kColorTextDim
                                                          : kColorLine;
    canvas.drawText(pitchName(stepPitch(v.pattern, step)), r.x, r.y, r.width, r.height, boldCentred(12, noteColour));
    if (playing) outline(canvas, {r.x + 0.5f, r.y + 0.5f, r.width - 1, r.height - 1}, {kColorGreen, 1.0f});

    r = cell(StepRow::Octave);
    canvas.drawText(octaveShiftText(step.octave), r.x, r.y, r.width, r.height,
                    boldCentred(9, !inLength          ? kColorLine
                                   : step.octave != 0 ? kColorGreen
                                                      : kColorTextDim));

    r = cell(StepRow::Kind);
    const Argb kindColour = !inLength                     ? kColorLine
                            : step.kind == StepKind::Note ? kColorGreen
                            : step.kind == StepKind::Tie  ? kColorText
                                                          : kColorTextDim;
    canvas.drawText(stepKindText(step.kind), r.x, r.y, r.width, r.height, boldCentred(9, kindColour));

    r = cell(StepRow::Accent);
    if (step.accent)
        canvas.fillRect(r.x + 3, r.y + 3, r.width - 6, r.height - 6, inLength ? kColorOrange : kColorMonoCheckOn);
    r = cell(StepRow::Slide);
    if (step.slide)
        canvas.fillRect(r.x + 3, r.y + 3, r.width - 6, r.height - 6, inLength ? kColorGreen : kColorPitchBar);
}

void drawStepGrid(Canvas& canvas, const SequencerView& v) {
    for (const StepRowSpec& row : kStepRows)
        canvas.drawText(row.label, kRowLabelX, row.y, kRowLabelWidth, row.height, {10, kColorTextDim, true, false});
    // A line before every fourth step, so the beats read at a glance.
    const StepRowSpec& first = kStepRows.front();
    const StepRowSpec& last = kStepRows.back();
    for (int beat = 1; beat < kMaxPatternSteps / 4; ++beat)
        canvas.fillRect(stepColumnX(4 * beat) - 2.5f, first.y, 1, last.y + last.height - first.y, kColorLine);
    for (int s = 0; s < kMaxPatternSteps; ++s)
        drawStepColumn(canvas, v, s);
}

void drawFooterRow(Canvas& canvas, const SequencerView& v) {
    drawField(canvas, boxOf(controlOf(K::Length)), "LENGTH", std::to_string(v.pattern.length),
              (v.pattern.length - 1) / static_cast<double>(kMaxPatternSteps - 1), kColorGreen);
    drawField(canvas, boxOf(controlOf(K::Swing)), "SWING", formatSequencerParam(SequencerParamId::Swing, v.swing),
              clampNormalized(v.swing), kColorGreen);
    const Pattern& p = v.pattern;
    drawField(canvas, boxOf(controlOf(K::BaseOctave)), "BASE", pitchName(stepPitch(p, SequencerStep{})),
              (p.baseOctave - kMinBaseOctave) / static_cast<double>(kMaxBaseOctave - kMinBaseOctave), kColorGreen);
    const Rect clear = boxOf(controlOf(K::Clear));
    canvas.fillRect(clear.x, clear.y, clear.width, clear.height, kColorButtonFace);
    canvas.drawText("CLEAR", clear.x, clear.y, clear.width, clear.height, boldCentred(11, kColorText));
    const Rect copy = boxOf(controlOf(K::CopyTo));
    canvas.fillRect(copy.x, copy.y, copy.width, copy.height, kColorButtonFace);
    canvas.drawText("COPY TO  v", copy.x, copy.y, copy.width, copy.height, boldCentred(11, kColorGreen));
    canvas.drawText("Drag NOTE, OCTAVE and the fields below up/down  /  Click KIND, ACCENT and SLIDE  /  SEQUENCER "
                    "above: back",
                    kRowLabelX, 688, 704, 20, {10, kColorTextDim, false, false});
}

const char* scaleName(Scale scale) {
    for (const ScaleSpec& s : kScales)
        if (s.scale == scale) return s.name;
    return "";
}

void drawGenerator(Canvas& canvas, const SequencerView& v) {
    drawPanel(canvas, kGeneratorPanelBox, kGeneratorPanelTitle, kColorOrange);
    const Rect scale = boxOf(controlOf(K::Scale));
    canvas.fillRect(scale.x, scale.y, scale.width, scale.height, kColorButtonFace);
    canvas.drawText(std::string(scaleName(v.generator.scale)) + "  v", scale.x, scale.y, scale.width, scale.height,
                    boldCentred(11, kColorOrange));

    const GeneratorSettings& g = v.generator;
    const std::array<std::pair<K, double>, 3> knobs{
        {{K::RestDensity, g.restDensity}, {K::AccentDensity, g.accentDensity}, {K::SlideDensity, g.slideDensity}}};
    for (const auto& [kind, value] : knobs) {
        const SequencerControl& c = controlOf(kind);
        drawKnobFace(canvas, c.x, c.y, c.width, value, kColorOrange);
        canvas.drawText(c.label, c.x - 73, c.y - c.width - 26, 146, 18, boldCentred(10, kColorTextDim));
        canvas.drawText(percentText(clampNormalized(value)), c.x - 80, c.y + c.width + 9, 160, 20,
                        plainCentred(11, kColorOrange));
    }

    const Rect go = boxOf(controlOf(K::Generate));
    canvas.fillRect(go.x, go.y, go.width, go.height, kColorMonoCheckOn);
    canvas.drawText("GENERATE", go.x, go.y, go.width, go.height, boldCentred(12, kColorOrange));
    canvas.drawText("NEXT SEED  " + std::to_string(g.seed), go.x, go.y + go.height + 6, go.width, 18,
                    plainCentred(10, kColorTextDim));
    canvas.drawText("Writes a new line into the pattern", go.x, 664, go.width, 18, plainCentred(10, kColorTextDim));
    canvas.drawText("shown. Same seed, same line.", go.x, 682, go.width, 18, plainCentred(10, kColorTextDim));
}

void drawHover(Canvas& canvas, const SequencerView& v) {
    if (v.hover < 0 || static_cast<std::size_t>(v.hover) >= kSequencerControls.size()) return;
    const SequencerControl& c = kSequencerControls[static_cast<std::size_t>(v.hover)];
    if (c.isKnob) {
        const float R = c.width;
        canvas.drawEllipse({kColorHoverRing, 1.0f}, c.x - R - 8, c.y - R - 8, 2 * R + 16, 2 * R + 16);
        return;
    }
    outline(canvas, {c.x - 1.5f, c.y - 1.5f, c.width + 3, c.height + 3}, {kColorHoverRing, 1.0f});
}

} // namespace

void drawSequencerToggle(Canvas& canvas, const SequencerView& v, bool hovered) {
    const Rect& r = kSequencerToggleBox;
    canvas.fillRect(r.x, r.y, r.width, r.height, v.shown || hovered ? kColorSelected : kColorPanel);
    if (v.shown) canvas.fillRect(r.x, r.y + r.height - 2, r.width, 2, kColorGreen);
    canvas.fillEllipse(r.x + 8, r.y + r.height / 2 - 3, 6, 6, v.on ? kColorOrange : kColorSequencerLampOff);
    canvas.drawText(kSequencerToggleText, r.x + 10, r.y, r.width - 10, r.height,
                    boldCentred(10, v.shown ? kColorGreen : kColorText));
}

void drawSequencerPage(Canvas& canvas, const SequencerView& v) {
    drawPanel(canvas, kStepPanelBox, kStepPanelTitle, kColorGreen);
    drawHeaderRow(canvas, v);
    drawStepGrid(canvas, v);
    drawFooterRow(canvas, v);
    drawGenerator(canvas, v);
    drawHover(canvas, v);
}

} // namespace zorvane
