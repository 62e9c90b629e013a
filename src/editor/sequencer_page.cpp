#include "editor/sequencer_page.h"

#include "editor/mouse_interaction.h"
#include "plugin/controller.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zorvane {

using Steinberg::Vst::ParamID;
using K = SequencerControlKind;

namespace {

constexpr ParamID tag(SequencerParamId id) { return static_cast<ParamID>(id); }

double unitClamp(double x) { return std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0); }

// A stepped value lands only on its steps, as the editor's stepped knobs do.
double quantise(double x, int steps) {
    x = unitClamp(x);
    return steps > 0 ? std::round(steps * x) / steps : x;
}

int stepIndex(double x, int steps) { return static_cast<int>(std::lround(quantise(x, steps) * steps)); }

double& densityOf(GeneratorSettings& s, SequencerControlKind kind) {
    if (kind == K::RestDensity) return s.restDensity;
    if (kind == K::AccentDensity) return s.accentDensity;
    return s.slideDensity;
}

} // namespace

SequencerPage::SequencerPage(Controller& controller, PlatformUi& ui, EditorWindow& window, const double& scaleFactor)
    : controller_(controller), ui_(ui), window_(window), scaleFactor_(scaleFactor), polled_(readPolled()) {}

const SequencerControl& SequencerPage::control(std::int32_t row) const {
    return kSequencerControls[static_cast<std::size_t>(row)];
}

double SequencerPage::hostValue(SequencerParamId id) const { return controller_.getParamNormalized(tag(id)); }

void SequencerPage::performHost(SequencerParamId id, double value) {
    const double x = quantise(value, sequencerParamSpec(id).stepCount);
    controller_.setParamNormalized(tag(id), x);
    controller_.performEdit(tag(id), x);
    window_.invalidate();
}

void SequencerPage::editHost(SequencerParamId id, double value) {
    controller_.beginEdit(tag(id));
    performHost(id, value);
    controller_.endEdit(tag(id));
}

int SequencerPage::patternIndex() const { return patternIndexFromNormalized(hostValue(SequencerParamId::Pattern)); }

Pattern SequencerPage::current() const {
    return controller_.sequencerPatterns()[static_cast<std::size_t>(patternIndex())];
}

void SequencerPage::store(const Pattern& pattern) {
    if (pattern == current()) return;
    controller_.setSequencerPattern(patternIndex(), pattern);
    window_.invalidate();
}

void SequencerPage::toggle() {
    if (dragging()) release();
    shown_ = !shown_;
    hover_ = -1;
    window_.invalidate();
}

std::int32_t SequencerPage::hitTest(int cx, int cy) const {
    if (!shown_) return -1;
    return sequencerHitTest(static_cast<float>(cx / scaleFactor_), static_cast<float>(cy / scaleFactor_));
}

bool SequencerPage::updateHover(int x, int y) {
    const std::int32_t row = hitTest(x, y);
    if (row == hover_) return false;
    hover_ = row;
    return true;
}

bool SequencerPage::isDraggable(SequencerControlKind kind) {
    switch (kind) {
    case K::StepNote:
    case K::StepOctave:
    case K::Length:
    case K::Swing:
    case K::BaseOctave:
    case K::RestDensity:
    case K::AccentDensity:
    case K::SlideDensity: return true;
    default: return false;
    }
}

int SequencerPage::stepsOf(SequencerControlKind kind) {
    switch (kind) {
    case K::StepNote: return 11;
    case K::StepOctave: return 2;
    case K::Length: return kMaxPatternSteps - 1;
    case K::BaseOctave: return kMaxBaseOctave - kMinBaseOctave;
    default: return 0;
    }
}

double SequencerPage::valueOf(const SequencerControl& c) const {
    const Pattern p = current();
    const SequencerStep& step = p.steps[static_cast<std::size_t>(std::clamp(c.index, 0, kMaxPatternSteps - 1))];
    switch (c.kind) {
    case K::StepNote: return step.note / 11.0;
    case K::StepOctave: return (step.octave + 1) / 2.0;
    case K::Length: return (p.length - 1) / static_cast<double>(kMaxPatternSteps - 1);
    case K::Swing: return hostValue(SequencerParamId::Swing);
    case K::BaseOctave: return (p.baseOctave - kMinBaseOctave) / static_cast<double>(kMaxBaseOctave - kMinBaseOctave);
    case K::RestDensity:
    case K::AccentDensity:
    case K::SlideDensity: return densityOf(controller_.generatorSettings(), c.kind);
    default: return 0.0;
    }
}

double SequencerPage::defaultOf(const SequencerControl& c) const {
    const SequencerStep step{};
    const GeneratorSettings settings{};
    switch (c.kind) {
    case K::StepNote: return step.note / 11.0;
    case K::StepOctave: return (step.octave + 1) / 2.0;
    case K::Length: return (Pattern{}.length - 1) / static_cast<double>(kMaxPatternSteps - 1);
    case K::Swing: return sequencerParamSpec(SequencerParamId::Swing).defaultNormalized;
    case K::BaseOctave:
        return (Pattern{}.baseOctave - kMinBaseOctave) / static_cast<double>(kMaxBaseOctave - kMinBaseOctave);
    case K::RestDensity: return settings.restDensity;
    case K::AccentDensity: return settings.accentDensity;
    case K::SlideDensity: return settings.slideDensity;
    default: return 0.0;
    }
}

// Swing is a host parameter: the caller frames it with beginEdit/endEdit.
void SequencerPage::setValue(const SequencerControl& c, double value) {
    if (c.kind == K::Swing) {
        performHost(SequencerParamId::Swing, value);
        return;
    }
    if (c.kind == K::RestDensity || c.kind == K::AccentDensity || c.kind == K::SlideDensity) {
        densityOf(controller_.generatorSettings(), c.kind) = unitClamp(value);
        window_.invalidate();
        return;
    }
    Pattern p = current();
    SequencerStep& step = p.steps[static_cast<std::size_t>(std::clamp(c.index, 0, kMaxPatternSteps - 1))];
    const int k = stepIndex(value, stepsOf(c.kind));
    if (c.kind == K::StepNote) step.note = static_cast<std::uint8_t>(k);
    if (c.kind == K::StepOctave) step.octave = static_cast<std::int8_t>(k - 1);
    if (c.kind == K::Length) p.length = static_cast<std::uint8_t>(k + 1);
    if (c.kind == K::BaseOctave) p.baseOctave = static_cast<std::int8_t>(kMinBaseOctave + k);
    store(p);
}

bool SequencerPage::press(int x, int y) {
    if (!shown_) return false;
    const auto px = static_cast<float>(x / scaleFactor_);
    const auto py = static_cast<float>(y / scaleFactor_);
    if (!kSequencerPageArea.contains(px, py)) return false;
    const std::int32_t row = hitTest(x, y);
    if (row < 0) return true;
    const SequencerControl& c = control(row);
    if (!isDraggable(c.kind)) {
        click(row);
        return true;
    }
    // A press can only start a drag from idle; a second press closes the first edit.
    if (dragging()) release();
    dragRow_ = row;
    dragStartY_ = y;
    dragStartValue_ = valueOf(c);
    if (c.kind == K::Swing) controller_.beginEdit(tag(SequencerParamId::Swing));
    window_.captureMouse();
    return true;
}

void SequencerPage::drag(int y, bool shiftDown) {
    if (!dragging()) return;
    const double perPixel = shiftDown ? MouseInteraction::kFineDragPerPixel : MouseInteraction::kDragPerPixel;
    setValue(control(dragRow_), dragStartValue_ + (static_cast<double>(dragStartY_) - y) * perPixel / scaleFactor_);
}

void SequencerPage::captureLost() {
    if (!dragging()) return;
    if (control(dragRow_).kind == K::Swing) controller_.endEdit(tag(SequencerParamId::Swing));
    dragRow_ = -1;
}

void SequencerPage::release() {
    if (!dragging()) return;
    captureLost();
    window_.releaseMouse();
}

void SequencerPage::click(std::int32_t row) {
    const SequencerControl& c = control(row);
    Pattern p = current();
    SequencerStep& step = p.steps[static_cast<std::size_t>(std::clamp(c.index, 0, kMaxPatternSteps - 1))];
    switch (c.kind) {
    case K::PatternSelect: editHost(SequencerParamId::Pattern, patternIndexToNormalized(c.index)); return;
    case K::PowerSwitch:
        editHost(SequencerParamId::Sequencer,
                 sequencerOnFromNormalized(hostValue(SequencerParamId::Sequencer)) ? 0.0 : 1.0);
        return;
    case K::StepKind:
        step.kind = static_cast<StepKind>((static_cast<int>(step.kind) + 1) % 3);
        store(p);
        return;
    case K::StepAccent:
        step.accent = !step.accent;
        store(p);
        return;
    case K::StepSlide:
        step.slide = !step.slide;
        store(p);
        return;
    case K::Clear: {
        Pattern cleared;
        cleared.length = p.length;
        cleared.baseOctave = p.baseOctave;
        store(cleared);
        return;
    }
    case K::CopyTo: showCopyMenu(c); return;
    case K::Scale: showScaleMenu(c); return;
    case K::Generate: generate(); return;
    default: return;
    }
}

void SequencerPage::generate() {
    GeneratorSettings& settings = controller_.generatorSettings();
    const Pattern next = generatePattern(settings, current());
    // A counter, so every press writes a new line and the same presses give the same lines.
    ++settings.seed;
    store(next);
    window_.invalidate(); // the next seed shows even when the line came out the same
}

void SequencerPage::showCopyMenu(const SequencerControl& c) {
    const int from = patternIndex();
    std::vector<MenuItem> items;
    for (int k = 0; k < kPatternCount; ++k) {
        std::string text = "PATTERN " + std::to_string(k + 1);
        if (k == from)
            items.push_back(MenuItem::disabled(std::move(text)));
        else
            items.push_back(MenuItem::command(kListItemBase + k, std::move(text)));
    }
    const ClientPoint anchor{static_cast<int>(c.x * scaleFactor_), static_cast<int>((c.y + c.height) * scaleFactor_)};
    ui_.popupMenu(items, anchor, [this, from](int chosen) {
        const int to = chosen - kListItemBase;
        if (to < 0 || to >= kPatternCount || to == from) return;
        controller_.setSequencerPattern(to, controller_.sequencerPatterns()[static_cast<std::size_t>(from)]);
        window_.invalidate();
    });
}

void SequencerPage::showScaleMenu(const SequencerControl& c) {
    const Scale currentScale = controller_.generatorSettings().scale;
    std::vector<MenuItem> items;
    for (int k = 0; k < kScaleCount; ++k) {
        const ScaleSpec& s = kScales[static_cast<std::size_t>(k)];
        items.push_back(MenuItem::command(kListItemBase + k, s.name, s.scale == currentScale));
    }
    const ClientPoint anchor{static_cast<int>(c.x * scaleFactor_), static_cast<int>((c.y + c.height) * scaleFactor_)};
    ui_.popupMenu(items, anchor, [this](int chosen) {
        const int k = chosen - kListItemBase;
        if (k < 0 || k >= kScaleCount) return;
        controller_.generatorSettings().scale = kScales[static_cast<std::size_t>(k)].scale;
        window_.invalidate();
    });
}

bool SequencerPage::doubleClick(int x, int y) {
    if (!shown_) return false;
    if (!kSequencerPageArea.contains(static_cast<float>(x / scaleFactor_), static_cast<float>(y / scaleFactor_)))
        return false;
    const std::int32_t row = hitTest(x, y);
    if (row < 0) return true;
    if (dragging()) release();
    // The first click of the double-click has acted already; the second resets what
    // has a default and repeats what is an action.
    const SequencerControl& c = control(row);
    Pattern p = current();
    SequencerStep& step = p.steps[static_cast<std::size_t>(std::clamp(c.index, 0, kMaxPatternSteps - 1))];
    switch (c.kind) {
    case K::Swing: editHost(SequencerParamId::Swing, defaultOf(c)); return true;
    case K::PowerSwitch:
        editHost(SequencerParamId::Sequencer, sequencerParamSpec(SequencerParamId::Sequencer).defaultNormalized);
        return true;
    case K::StepKind: step.kind = SequencerStep{}.kind; break;
    case K::StepAccent: step.accent = SequencerStep{}.accent; break;
    case K::StepSlide: step.slide = SequencerStep{}.slide; break;
    case K::PatternSelect:
    case K::Clear:
    case K::Generate: click(row); return true;
    case K::CopyTo:
    case K::Scale: return true;
    default: setValue(c, defaultOf(c)); return true;
    }
    store(p);
    return true;
}

bool SequencerPage::wheel(int x, int y, int delta, bool shiftDown) {
    const std::int32_t row = hitTest(x, y);
    if (row < 0) {
        return shown_ &&
               kSequencerPageArea.contains(static_cast<float>(x / scaleFactor_), static_cast<float>(y / scaleFactor_));
    }
    const SequencerControl& c = control(row);
    const double notches = delta / static_cast<double>(MouseInteraction::kWheelNotch);
    if (c.kind == K::PatternSelect) {
        const int next = std::clamp(patternIndex() + delta / MouseInteraction::kWheelNotch, 0, kPatternCount - 1);
        editHost(SequencerParamId::Pattern, patternIndexToNormalized(next));
        return true;
    }
    if (!isDraggable(c.kind)) return true;
    const int steps = stepsOf(c.kind);
    const double step =
        steps > 0 ? 1.0 / steps : (shiftDown ? MouseInteraction::kFineWheelStep : MouseInteraction::kWheelStep);
    const double value = valueOf(c) + notches * step;
    if (c.kind == K::Swing)
        editHost(SequencerParamId::Swing, value);
    else
        setValue(c, value);
    return true;
}

SequencerPage::Polled SequencerPage::readPolled() const {
    Polled p;
    p.patterns = controller_.sequencerPatterns();
    p.on = hostValue(SequencerParamId::Sequencer);
    p.pattern = hostValue(SequencerParamId::Pattern);
    p.swing = hostValue(SequencerParamId::Swing);
    p.playingStep = controller_.sequencerPlayingStep();
    return p;
}

bool SequencerPage::poll() {
    const Polled now = readPolled();
    // Written so that a NaN on either side counts as a change.
    const bool lampChanged = !(now.on == polled_.on);
    const bool pageChanged = now.patterns != polled_.patterns || !(now.pattern == polled_.pattern) ||
                             !(now.swing == polled_.swing) || now.playingStep != polled_.playingStep;
    polled_ = now;
    return lampChanged || (shown_ && pageChanged);
}

SequencerView SequencerPage::view() const {
    SequencerView v;
    v.shown = shown_;
    v.hover = hover_;
    v.patternIndex = patternIndex();
    v.pattern = current();
    v.on = sequencerOnFromNormalized(hostValue(SequencerParamId::Sequencer));
    v.swing = hostValue(SequencerParamId::Swing);
    v.playingStep = controller_.sequencerPlayingStep();
    v.generator = controller_.generatorSettings();
    return v;
}

} // namespace zorvane
