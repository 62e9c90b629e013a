#pragma once

// The sequencer page's layout on the design surface: the top-bar button that shows
// it, the two panels it puts over the lower half, and every control on them. Drawing
// and hit testing both read the one table, as they do for the rest of the editor.

#include "editor/control_specs.h"
#include "sequencer/pattern.h"

#include <array>
#include <cstdint>
#include <string>

namespace zorvane {

// In the top bar, left of the preset caption: space no other element uses.
inline constexpr Rect kSequencerToggleBox{362, 74, 104, 21};
inline constexpr const char* kSequencerToggleText = "SEQUENCER";

// The page covers the tab row and the lower panels; the upper half, the top bar and
// the footer stay as they are.
inline constexpr Rect kSequencerPageArea{22, 386, 996, 335};
inline constexpr Rect kStepPanelBox{22, 386, 740, 335};
inline constexpr Rect kGeneratorPanelBox{778, 386, 240, 335};
inline constexpr const char* kStepPanelTitle = "STEP SEQUENCER";
inline constexpr const char* kGeneratorPanelTitle = "GENERATOR";

// The step grid: one column per step, one row per field of a step.
constexpr float stepColumnX(int step) { return 104.0f + 40.0f * static_cast<float>(step); }
inline constexpr float kStepColumnWidth = 36.0f;
inline constexpr float kRowLabelX = 38.0f;
inline constexpr float kRowLabelWidth = 62.0f;

struct StepRowSpec {
    const char* label;
    float y;
    float height;
};

enum class StepRow : std::uint8_t { Number, Note, Octave, Kind, Accent, Slide };
inline constexpr std::array<StepRowSpec, 6> kStepRows{{
    {"STEP", 436, 20},
    {"NOTE", 462, 48},
    {"OCTAVE", 516, 24},
    {"KIND", 546, 24},
    {"ACCENT", 576, 24},
    {"SLIDE", 606, 24},
}};
constexpr const StepRowSpec& stepRow(StepRow r) { return kStepRows[static_cast<std::size_t>(r)]; }
constexpr Rect stepCell(StepRow r, int step) {
    return {stepColumnX(step), stepRow(r).y, kStepColumnWidth, stepRow(r).height};
}

// What a control of the page does. The step fields and the pattern buttons carry
// the step or pattern in SequencerControl::index.
enum class SequencerControlKind : std::uint8_t {
    PatternSelect, // a host parameter edit: "Pattern"
    PowerSwitch,   // a host parameter edit: "Sequencer"
    Length,        // dragged like a knob
    Swing,         // a host parameter, dragged like a knob
    BaseOctave,    // the octave of the pattern's C, dragged like a knob
    Clear,
    CopyTo, // a list of the other patterns
    StepNote,
    StepOctave,
    StepKind,
    StepAccent,
    StepSlide,
    Scale, // a list of the generator's scales
    RestDensity,
    AccentDensity,
    SlideDensity,
    Generate,
};

// A button's box, or for a knob (the densities) centre and radius as in ControlSpec.
struct SequencerControl {
    SequencerControlKind kind;
    std::int32_t index;
    float x;
    float y;
    float width;
    float height;
    const char* label;
    bool isKnob;
};

constexpr Rect patternButtonBox(int pattern) { return {264.0f + 30.0f * static_cast<float>(pattern), 394, 26, 28}; }

inline constexpr std::size_t kSequencerControlCount = kPatternCount + 6 + 5 * kMaxPatternSteps + 5;

inline constexpr std::array<SequencerControl, kSequencerControlCount> kSequencerControls = [] {
    using K = SequencerControlKind;
    std::array<SequencerControl, kSequencerControlCount> t{};
    std::size_t n = 0;
    const auto box = [&](K kind, std::int32_t index, Rect r, const char* label) {
        t[n++] = {kind, index, r.x, r.y, r.width, r.height, label, false};
    };
    for (int p = 0; p < kPatternCount; ++p)
        box(K::PatternSelect, p, patternButtonBox(p), "PATTERN");
    box(K::PowerSwitch, 0, {522, 394, 150, 28}, "SEQUENCER");
    box(K::Length, 0, {38, 650, 140, 28}, "LENGTH");
    box(K::Swing, 0, {190, 650, 140, 28}, "SWING");
    box(K::BaseOctave, 0, {342, 650, 140, 28}, "BASE");
    box(K::Clear, 0, {552, 650, 90, 28}, "CLEAR");
    box(K::CopyTo, 0, {652, 650, 90, 28}, "COPY TO");
    const std::array<std::pair<K, StepRow>, 5> fields{{{K::StepNote, StepRow::Note},
                                                       {K::StepOctave, StepRow::Octave},
                                                       {K::StepKind, StepRow::Kind},
                                                       {K::StepAccent, StepRow::Accent},
                                                       {K::StepSlide, StepRow::Slide}}};
    for (const auto& [kind, row] : fields)
        for (int s = 0; s < kMaxPatternSteps; ++s)
            box(kind, s, stepCell(row, s), stepRow(row).label);
    box(K::Scale, 0, {794, 432, 208, 28}, "SCALE");
    t[n++] = {K::RestDensity, 0, 828, 522, 20, 0, "RESTS", true};
    t[n++] = {K::AccentDensity, 0, 898, 522, 20, 0, "ACCENTS", true};
    t[n++] = {K::SlideDensity, 0, 968, 522, 20, 0, "SLIDES", true};
    box(K::Generate, 0, {794, 592, 208, 34}, "GENERATE");
    return t;
}();

// Knobs take in their caption and value text, as the editor's knobs do.
constexpr Rect sequencerHitBox(const SequencerControl& c) {
    if (!c.isKnob) return {c.x, c.y, c.width, c.height};
    return {c.x - c.width - 14.0f, c.y - c.width - 12.0f, 2.0f * c.width + 28.0f, 2.0f * c.width + 38.0f};
}

// Row of the table under a design point, -1 for none (first row wins).
std::int32_t sequencerHitTest(float px, float py);
// Row of a control, -1 when the table has none such.
std::int32_t sequencerControlIndex(SequencerControlKind kind, std::int32_t index = 0);

// The footer line over a control: its name, "  -  ", what the mouse does there.
std::string sequencerHelpLine(std::int32_t row);
inline constexpr const char* kSequencerToggleHelp =
    "SEQUENCER: show the step sequencer in the lower half. Click again to return to the page before.";

// Texts of a step as the grid shows them.
const char* noteName(int note); // "C" .. "B"
// A note with its octave as the render tool writes it: "C2", "D#3" (C3 = MIDI note 48).
std::string pitchName(int midiNote);
const char* octaveShiftText(int octave);
const char* stepKindText(StepKind kind);

} // namespace zorvane
