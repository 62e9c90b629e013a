#pragma once

// The editor's fixed layout on its 1040 x 780 design surface: every control, the
// lower pages and their tabs, the section panels, the top bar and the help texts.
// Drawing and hit testing both read these tables, so a control exists exactly
// where it is drawn.

#include "params/param_id.h"

#include <array>
#include <cstdint>
#include <string>

namespace zorvane {

inline constexpr float kDesignWidth = 1040.0f;
inline constexpr float kDesignHeight = 780.0f;

// Axis-aligned box in design pixels, origin top left, y down.
struct Rect {
    float x;
    float y;
    float width;
    float height;

    // Edges count as inside (the editor's hit tests are inclusive on both sides).
    constexpr bool contains(float px, float py) const {
        return px >= x && px <= x + width && py >= y && py <= y + height;
    }
};

enum class EditorPage : std::int32_t {
    AmpEnvelopePage = 0,
    CrushDistPage = 1,
    DelayPage = 2,
    ReverbPage = 3,
    SpatializerPage = 4,
    PhaserFlangerPage = 5,
    CompressorPage = 6,
    GatorPage = 7,
};

inline constexpr std::int32_t kEditorPageCount = 8;
// The editor opens on the spatializer, not on the first tab.
inline constexpr std::int32_t kOpeningPage = static_cast<std::int32_t>(EditorPage::SpatializerPage);
// `ControlSpec::page` of the upper-half controls that every page shows.
inline constexpr std::int32_t kAlwaysShown = -1;

enum class Accent : std::uint8_t { Green, Orange };

// One control. Knob: (x, y) is the centre and width the body radius, height 0.
// Button: (x, y) is the top-left corner. A button's label is never drawn: it shows
// its value. MonoCheck is the one switch; every other button is a list.
struct ControlSpec {
    std::int32_t param; // a ParamId
    float x;
    float y;
    float width;
    float height;
    const char* label;
    bool isButton;
    std::int32_t page; // an EditorPage, or kAlwaysShown
};

inline constexpr std::size_t kControlCount = 79;

namespace control_spec_detail {
constexpr std::int32_t p(ParamId id) { return static_cast<std::int32_t>(id); }
constexpr std::int32_t pg(EditorPage page) { return static_cast<std::int32_t>(page); }
constexpr ControlSpec knob(ParamId id, const char* label, EditorPage page, float x, float y, float r) {
    return {p(id), x, y, r, 0.0f, label, false, pg(page)};
}
constexpr ControlSpec topKnob(ParamId id, const char* label, float x, float y, float r) {
    return {p(id), x, y, r, 0.0f, label, false, kAlwaysShown};
}
constexpr ControlSpec button(ParamId id, const char* label, EditorPage page, float x, float y, float w, float h) {
    return {p(id), x, y, w, h, label, true, pg(page)};
}
constexpr ControlSpec topButton(ParamId id, const char* label, float x, float y, float w, float h) {
    return {p(id), x, y, w, h, label, true, kAlwaysShown};
}
} // namespace control_spec_detail

// Row order is part of the behaviour: hit testing takes the first matching row
// and drawing goes in row order.
inline constexpr std::array<ControlSpec, kControlCount> kControlSpecs = [] {
    using namespace control_spec_detail;
    using P = ParamId;
    using E = EditorPage;
    return std::array<ControlSpec, kControlCount>{{
        topButton(P::Waveform, "WAVE", 40, 143, 124, 28),
        topButton(P::SlideMode, "SLIDE", 182, 143, 126, 28),
        topKnob(P::Octave, "OCTAVE", 64, 245, 22),
        topKnob(P::Transpose, "TRANSPOSE", 139, 245, 22),
        topKnob(P::SubOscillator, "SUB", 214, 245, 22),
        topKnob(P::Glide, "GLIDE", 289, 245, 22),
        topKnob(P::Cutoff, "CUTOFF", 416, 200, 29),
        topKnob(P::Resonance, "RESONANCE", 564, 200, 29),
        topKnob(P::Envelope, "ENV MOD", 712, 200, 29),
        topKnob(P::Decay, "FILTER DECAY", 416, 314, 22),
        topKnob(P::Accent, "ACCENT", 564, 314, 22),
        topKnob(P::FilterDrive, "FILTER DRIVE", 712, 314, 22),
        topKnob(P::Morph, "MORPH", 909, 226, 49),
        knob(P::BitDepth, "BITS", E::CrushDistPage, 108, 547, 30),
        knob(P::RateReduction, "RATE", E::CrushDistPage, 269, 547, 30),
        knob(P::CrusherDryWet, "DRY / WET", E::CrushDistPage, 430, 547, 30),
        knob(P::DistortionDrive, "DRIVE", E::CrushDistPage, 610, 547, 30),
        knob(P::DistortionTone, "TONE", E::CrushDistPage, 771, 547, 30),
        knob(P::DistortionDryWet, "DRY / WET", E::CrushDistPage, 932, 547, 30),
        button(P::DelaySync, "SYNC", E::DelayPage, 225, 443, 155, 28),
        button(P::DelayFilters, "FILTERS", E::DelayPage, 408, 443, 142, 28),
        knob(P::DelayTime, "FREE TIME", E::DelayPage, 110, 532, 24),
        knob(P::DelayFeedback, "FEEDBACK", E::DelayPage, 274, 532, 24),
        knob(P::DelayPingPong, "PING-PONG", E::DelayPage, 438, 532, 24),
        knob(P::DelayStereoWidth, "WIDTH", E::DelayPage, 602, 532, 24),
        knob(P::DelaySaturation, "SATURATION", E::DelayPage, 766, 532, 24),
        knob(P::DelayDucking, "DUCKING", E::DelayPage, 930, 532, 24),
        knob(P::DelayLowCut, "LOW CUT", E::DelayPage, 110, 651, 24),
        knob(P::DelayHighCut, "HIGH CUT", E::DelayPage, 274, 651, 24),
        knob(P::DelayModulationRate, "MOD RATE", E::DelayPage, 438, 651, 24),
        knob(P::DelayModulationDepth, "MOD DEPTH", E::DelayPage, 602, 651, 24),
        knob(P::DelayDryWet, "DRY / WET", E::DelayPage, 766, 651, 24),
        knob(P::DelayDuckRelease, "DUCK RELEASE", E::DelayPage, 930, 651, 24),
        button(P::ReverbModel, "MODEL", E::ReverbPage, 225, 443, 155, 28),
        knob(P::ReverbSize, "SIZE", E::ReverbPage, 110, 532, 24),
        knob(P::ReverbDecay, "DECAY", E::ReverbPage, 274, 532, 24),
        knob(P::ReverbPreDelay, "PRE-DELAY", E::ReverbPage, 438, 532, 24),
        knob(P::ReverbDiffusion, "DIFFUSION", E::ReverbPage, 602, 532, 24),
        knob(P::ReverbDamping, "DAMPING", E::ReverbPage, 766, 532, 24),
        knob(P::ReverbStereoWidth, "WIDTH", E::ReverbPage, 930, 532, 24),
        knob(P::ReverbLowCut, "LOW CUT", E::ReverbPage, 110, 651, 24),
        knob(P::ReverbHighCut, "HIGH CUT", E::ReverbPage, 274, 651, 24),
        knob(P::ReverbModulationRate, "MOD RATE", E::ReverbPage, 438, 651, 24),
        knob(P::ReverbModulationDepth, "MOD DEPTH", E::ReverbPage, 602, 651, 24),
        knob(P::ReverbEarlyReflections, "EARLY / LATE", E::ReverbPage, 766, 651, 24),
        knob(P::ReverbDryWet, "DRY / WET", E::ReverbPage, 930, 651, 24),
        button(P::AmpEnvelopeMode, "MODE", E::AmpEnvelopePage, 260, 443, 150, 28),
        knob(P::AmpAttack, "ATTACK", E::AmpEnvelopePage, 558, 548, 27),
        knob(P::AmpDecay, "DECAY", E::AmpEnvelopePage, 688, 548, 27),
        knob(P::AmpSustain, "SUSTAIN", E::AmpEnvelopePage, 818, 548, 27),
        knob(P::Release, "RELEASE", E::AmpEnvelopePage, 948, 548, 27),
        knob(P::SpatialWidth, "WIDTH", E::SpatializerPage, 558, 548, 27),
        knob(P::SpatialPosition, "POSITION", E::SpatializerPage, 688, 548, 27),
        knob(P::SpatialDepth, "DEPTH", E::SpatializerPage, 818, 548, 27),
        knob(P::SpatialDryWet, "DRY / WET", E::SpatializerPage, 948, 548, 27),
        button(P::SpatialMode, "MODE", E::SpatializerPage, 225, 443, 155, 28),
        knob(P::HaasLeftDelay, "HAAS LEFT", E::SpatializerPage, 558, 650, 20),
        knob(P::HaasRightDelay, "HAAS RIGHT", E::SpatializerPage, 688, 650, 20),
        button(P::MonoCheck, "MONO CHECK", E::SpatializerPage, 793, 629, 200, 30),
        knob(P::PhaserRate, "RATE", E::PhaserFlangerPage, 144, 525, 25),
        knob(P::PhaserDepth, "DEPTH", E::PhaserFlangerPage, 387, 525, 25),
        knob(P::PhaserFeedback, "FEEDBACK", E::PhaserFlangerPage, 144, 650, 25),
        knob(P::PhaserDryWet, "DRY / WET", E::PhaserFlangerPage, 387, 650, 25),
        knob(P::FlangerRate, "RATE", E::PhaserFlangerPage, 651, 525, 25),
        knob(P::FlangerDepth, "DEPTH", E::PhaserFlangerPage, 894, 525, 25),
        knob(P::FlangerFeedback, "FEEDBACK", E::PhaserFlangerPage, 651, 650, 25),
        knob(P::FlangerDryWet, "DRY / WET", E::PhaserFlangerPage, 894, 650, 25),
        knob(P::CompressorThreshold, "THRESHOLD", E::CompressorPage, 110, 547, 27),
        knob(P::CompressorRatio, "RATIO", E::CompressorPage, 274, 547, 27),
        knob(P::CompressorAttack, "ATTACK", E::CompressorPage, 438, 547, 27),
        knob(P::CompressorRelease, "RELEASE", E::CompressorPage, 602, 547, 27),
        knob(P::CompressorMakeup, "MAKEUP", E::CompressorPage, 766, 547, 27),
        knob(P::CompressorDryWet, "DRY / WET", E::CompressorPage, 930, 547, 27),
        button(P::GatorRate, "RATE", E::GatorPage, 225, 443, 155, 28),
        button(P::GatorPattern, "PATTERN", E::GatorPage, 620, 443, 160, 28),
        knob(P::GatorDepth, "DEPTH", E::GatorPage, 558, 548, 27),
        knob(P::GatorGateLength, "GATE LENGTH", E::GatorPage, 748, 548, 27),
        knob(P::GatorSmoothing, "SMOOTH", E::GatorPage, 938, 548, 27),
        topKnob(P::Output, "OUTPUT", 971, 49, 21),
    }};
}();

constexpr ParamId controlParam(const ControlSpec& c) { return static_cast<ParamId>(c.param); }

// A row is live (drawn, hit-testable) on its own page, or always for the upper half.
constexpr bool isLive(const ControlSpec& c, std::int32_t currentPage) {
    return c.page == kAlwaysShown || c.page == currentPage;
}

// Index of the first row editing `id`, or -1 (performance controls, "Delay long sync").
std::int32_t controlIndexOf(ParamId id);

// Knob geometry shared by painting and hit testing.
constexpr Rect knobCaptionBox(const ControlSpec& c) { return {c.x - 73.0f, c.y - c.width - 26.0f, 146.0f, 18.0f}; }
constexpr Rect knobValueBox(const ControlSpec& c) { return {c.x - 80.0f, c.y + c.width + 9.0f, 160.0f, 20.0f}; }
// Knobs take in their caption and value text; a button is its own rectangle.
constexpr Rect controlHitBox(const ControlSpec& c) {
    if (c.isButton) return {c.x, c.y, c.width, c.height};
    return {c.x - c.width - 14.0f, c.y - c.width - 12.0f, 2.0f * c.width + 28.0f, 2.0f * c.width + 38.0f};
}

// Tabs of the lower pages.
struct TabSpec {
    const char* caption;
    Accent accent;
};

inline constexpr std::array<TabSpec, kEditorPageCount> kTabSpecs{{
    {"AMP ENVELOPE", Accent::Green},
    {"CRUSH / DIST", Accent::Orange},
    {"DELAY / ECHO", Accent::Green},
    {"REVERB", Accent::Green},
    {"SPATIALIZER", Accent::Green},
    {"PHASER / FLANGER", Accent::Orange},
    {"COMPRESSOR", Accent::Orange},
    {"GATOR", Accent::Orange},
}};

// The spatializer tab is renamed while the output is summed to mono.
inline constexpr const char* kMonoCheckTabCaption = "SPACE / MONO";

constexpr Rect tabRect(std::int32_t k) { return {22.0f + 125.0f * static_cast<float>(k), 386.0f, 121.0f, 35.0f}; }
const char* tabCaption(std::int32_t k, double monoCheckNormalized);

// Section panels: accent stripe, title and the two-digit group number.
struct SectionPanel {
    std::int32_t page; // an EditorPage, or kAlwaysShown
    const char* title;
    const char* number;
    Accent accent;
    Rect box;
};

inline constexpr std::array<SectionPanel, 13> kSectionPanels = [] {
    using control_spec_detail::pg;
    using E = EditorPage;
    return std::array<SectionPanel, 13>{{
        {kAlwaysShown, "OSCILLATOR", "01", Accent::Green, {22, 105, 307, 263}},
        {kAlwaysShown, "ACID FILTER", "02", Accent::Green, {345, 105, 439, 263}},
        {kAlwaysShown, "PERFORMANCE", "08", Accent::Orange, {800, 105, 218, 263}},
        {pg(E::AmpEnvelopePage), "AMPLITUDE ENVELOPE", "07", Accent::Green, {22, 435, 996, 286}},
        {pg(E::CrushDistPage), "BITCRUSHER", "03", Accent::Orange, {22, 435, 489, 286}},
        {pg(E::CrushDistPage), "DISTORTION", "04", Accent::Orange, {529, 435, 489, 286}},
        {pg(E::DelayPage), "DELAY / ECHO", "05", Accent::Green, {22, 435, 996, 286}},
        {pg(E::ReverbPage), "REVERB", "06", Accent::Green, {22, 435, 996, 286}},
        {pg(E::SpatializerPage), "SPATIALIZER", "09", Accent::Green, {22, 435, 996, 286}},
        {pg(E::PhaserFlangerPage), "PHASER", "10", Accent::Orange, {22, 435, 489, 286}},
        {pg(E::PhaserFlangerPage), "FLANGER", "11", Accent::Orange, {529, 435, 489, 286}},
        {pg(E::CompressorPage), "COMPRESSOR", "12", Accent::Orange, {22, 435, 996, 286}},
        {pg(E::GatorPage), "GATOR", "13", Accent::Orange, {22, 435, 996, 286}},
    }};
}();

// Top bar. Zones are what the mouse hovers and clicks (inclusive edges).
// Sequencer: the button that shows the sequencer page (sequencer_layout.h).
enum class TopZone : std::int32_t { None = 0, SaveAs = 1, Load = 2, Folder = 3, PresetName = 4, Sequencer = 5 };

inline constexpr Rect kPresetFieldRect{478, 26, 401, 43};
inline constexpr Rect kPresetNameTextBox{494, 26, 306, 43};
inline constexpr Rect kPreviousPresetBox{814, 26, 28, 43}; // "<": zone 4 with x in [814, 846)
inline constexpr Rect kNextPresetBox{846, 26, 28, 43};     // ">": zone 4 with x >= 846
inline constexpr float kPresetArrowsLeft = 814.0f;
inline constexpr float kNextPresetLeft = 846.0f;
inline constexpr Rect kPresetCaptionBox{478, 74, 138, 20};

struct TopButtonSpec {
    TopZone zone;
    const char* text;
    Rect box;
};

inline constexpr std::array<TopButtonSpec, 3> kTopButtons{{
    {TopZone::SaveAs, "SAVE AS...", {620, 74, 104, 21}},
    {TopZone::Load, "LOAD...", {734, 74, 64, 21}},
    {TopZone::Folder, "FOLDER", {809, 74, 70, 21}},
}};

// Help texts for the footer line.
inline constexpr const char* kGeneralHelpText =
    "Drag vertically  /  Shift: fine  /  Double-click: reset  /  MIDI: play from your host";
inline constexpr const char* kHelpSeparator = "  -  ";

// The control's own help text; nullptr for a parameter without a control.
const char* controlHelpText(ParamId id);
// The zone's text; nullptr for TopZone::None.
const char* topZoneHelpText(TopZone zone);
// The footer line: a hovered top-bar zone first, then the hovered row (its
// parameter name, "  -  ", its help text), otherwise the general hint.
std::string footerHelpLine(TopZone hoverZone, std::int32_t hoverIndex);

// The SYNC button edits "Delay sync" and "Delay long sync" as one list of eleven
// choices: 0..7 are the short sync values, 8..10 the long ones ("1/2", "3/4", "1/1").
inline constexpr std::int32_t kDelaySyncChoiceCount = 11;
// Reads both parameters' normalised values (a long choice wins).
std::int32_t delaySyncChoice(double delaySyncNormalized, double delayLongSyncNormalized);
std::int32_t delaySyncChoice(const ParamValues& normalized);
// Label of a choice 0..10 (out-of-range choices are clamped).
const char* delaySyncChoiceLabel(std::int32_t choice);
const char* delaySyncChoiceLabel(const ParamValues& normalized);

} // namespace zorvane
