#include "editor/mouse_interaction.h"

#include "editor/preset_browser.h"
#include "editor/sequencer_page.h"
#include "params/param_specs.h"
#include "params/param_text.h"
#include "plugin/controller.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zorvane {

using Steinberg::Vst::ParamID;

namespace {

constexpr ParamID tag(ParamId id) { return static_cast<ParamID>(id); }

bool isAdsrKnob(ParamId id) {
    return id == ParamId::AmpAttack || id == ParamId::AmpDecay || id == ParamId::AmpSustain || id == ParamId::Release;
}

// The item of the SYNC menu that needs explaining.
constexpr std::int32_t kThreeBeatsChoice = 9;
constexpr const char* kThreeBeatsSuffix = "  (3 beats)";

} // namespace

MouseInteraction::MouseInteraction(Controller& controller, PlatformUi& ui, EditorWindow& window, PresetBrowser& browser,
                                   const double& scaleFactor, std::span<const ControlSpec> controls,
                                   SequencerPage* sequencer)
    : controller_(controller), ui_(ui), window_(window), browser_(browser), scaleFactor_(scaleFactor),
      controls_(controls), sequencer_(sequencer) {}

bool MouseInteraction::sequencerShown() const { return sequencer_ != nullptr && sequencer_->shown(); }

ParamId MouseInteraction::rowParam(std::int32_t row) const {
    return controlParam(controls_[static_cast<std::size_t>(row)]);
}

double MouseInteraction::normalized(ParamId id) const { return controller_.getParamNormalized(tag(id)); }
void MouseInteraction::beginEdit(ParamId id) { controller_.beginEdit(tag(id)); }
void MouseInteraction::performEdit(ParamId id, double value) { controller_.performEdit(tag(id), value); }
void MouseInteraction::endEdit(ParamId id) { controller_.endEdit(tag(id)); }

std::int32_t MouseInteraction::hitTestControl(int cx, int cy) const {
    const auto px = static_cast<float>(cx / scaleFactor_);
    const auto py = static_cast<float>(cy / scaleFactor_);
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const ControlSpec& c = controls_[i];
        if (!isLive(c, currentPage_) || (c.page != kAlwaysShown && sequencerShown())) continue;
        if (controlHitBox(c).contains(px, py)) return static_cast<std::int32_t>(i);
    }
    return -1;
}

TopZone MouseInteraction::hitTestTopBar(float px, float py) {
    for (const TopButtonSpec& b : kTopButtons) {
        if (b.box.contains(px, py)) return b.zone;
    }
    if (kPresetFieldRect.contains(px, py)) return TopZone::PresetName;
    if (kSequencerToggleBox.contains(px, py)) return TopZone::Sequencer;
    return TopZone::None;
}

void MouseInteraction::setParamFromEditor(ParamId id, double value) {
    if (isAdsrKnob(id) && normalized(ParamId::AmpEnvelopeMode) < 0.5) {
        beginEdit(ParamId::AmpEnvelopeMode);
        controller_.setParamNormalized(tag(ParamId::AmpEnvelopeMode), 1.0);
        performEdit(ParamId::AmpEnvelopeMode, 1.0);
        endEdit(ParamId::AmpEnvelopeMode);
    }
    double x = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    if (const std::int32_t steps = specOf(id).stepCount; steps > 0) x = std::round(steps * x) / steps;
    controller_.setParamNormalized(tag(id), x);
    performEdit(id, x);
    window_.invalidate();
}

void MouseInteraction::editParam(ParamId id, double value) {
    beginEdit(id);
    setParamFromEditor(id, value);
    endEdit(id);
}

std::int32_t MouseInteraction::currentDelaySyncChoice() const {
    return delaySyncChoice(normalized(ParamId::DelaySync), normalized(ParamId::DelayLongSync));
}

void MouseInteraction::setDelaySyncChoice(std::int32_t choice) {
    const std::int32_t k = std::clamp<std::int32_t>(choice, 0, kDelaySyncChoiceCount - 1);
    controller_.startGroupEdit();
    if (k < 8) {
        beginEdit(ParamId::DelaySync);
        setParamFromEditor(ParamId::DelaySync, plainToNormalized(ParamId::DelaySync, k));
        endEdit(ParamId::DelaySync);
        beginEdit(ParamId::DelayLongSync);
        setParamFromEditor(ParamId::DelayLongSync, 0.0);
    } else {
        beginEdit(ParamId::DelayLongSync);
        setParamFromEditor(ParamId::DelayLongSync, plainToNormalized(ParamId::DelayLongSync, k - 7));
    }
    endEdit(ParamId::DelayLongSync);
    controller_.finishGroupEdit();
}

void MouseInteraction::showListMenu(std::int32_t row) {
    const ControlSpec& c = controls_[static_cast<std::size_t>(row)];
    const ParamId id = controlParam(c);
    std::vector<MenuItem> items;
    if (id == ParamId::DelaySync) {
        const std::int32_t current = currentDelaySyncChoice();
        for (std::int32_t k = 0; k < kDelaySyncChoiceCount; ++k) {
            std::string text = delaySyncChoiceLabel(k);
            if (k == kThreeBeatsChoice) text += kThreeBeatsSuffix;
            items.push_back(MenuItem::command(kListItemBase + k, std::move(text), k == current));
        }
    } else {
        const std::int32_t steps = specOf(id).stepCount;
        const auto current = static_cast<std::int32_t>(normalizedToPlain(id, normalized(id)));
        for (std::int32_t i = 0; i <= steps; ++i)
            items.push_back(
                MenuItem::command(kListItemBase + i, formatParamValue(id, plainToNormalized(id, i)), i == current));
    }

    const ClientPoint anchor{static_cast<int>(c.x * scaleFactor_), static_cast<int>((c.y + c.height) * scaleFactor_)};
    const int count = static_cast<int>(items.size());
    ui_.popupMenu(items, anchor, [this, id, count](int chosen) {
        const int entry = chosen - kListItemBase;
        if (entry < 0 || entry >= count) return;
        if (id == ParamId::DelaySync)
            setDelaySyncChoice(entry);
        else
            editParam(id, plainToNormalized(id, entry));
    });
}

void MouseInteraction::finishDrag() {
    const ParamId id = rowParam(dragIndex_);
    endEdit(id);
    dragIndex_ = -1;
    window_.releaseMouse();
}

void MouseInteraction::endDragForClose() {
    if (sequencer_ != nullptr) sequencer_->captureLost();
    if (dragIndex_ < 0) return;
    endEdit(rowParam(dragIndex_));
    dragIndex_ = -1;
}

void MouseInteraction::startDrag(std::int32_t row, int y) {
    // A press can only start a drag from idle; should a window ever deliver two
    // presses without a release, the first edit is still closed.
    if (dragIndex_ >= 0) finishDrag();
    const ParamId id = rowParam(row);
    dragIndex_ = row;
    dragStartY_ = y;
    dragStartValue_ = normalized(id);
    beginEdit(id);
    window_.captureMouse();
}

void MouseInteraction::mouseMove(int x, int y, bool shiftDown) {
    if (sequencer_ != nullptr && sequencer_->dragging()) {
        sequencer_->drag(y, shiftDown);
        return;
    }
    if (dragIndex_ >= 0) {
        const double perPixel = shiftDown ? kFineDragPerPixel : kDragPerPixel;
        const double value = dragStartValue_ + (static_cast<double>(dragStartY_) - y) * perPixel / scaleFactor_;
        setParamFromEditor(rowParam(dragIndex_), value);
        return;
    }
    const std::int32_t row = hitTestControl(x, y);
    const TopZone zone = hitTestTopBar(static_cast<float>(x / scaleFactor_), static_cast<float>(y / scaleFactor_));
    const bool sequencerHoverChanged = sequencer_ != nullptr && sequencer_->updateHover(x, y);
    if (row != hoverIndex_ || zone != hoverZone_ || sequencerHoverChanged) {
        hoverIndex_ = row;
        hoverZone_ = zone;
        window_.invalidate();
    }
    window_.trackMouseLeave();
}

void MouseInteraction::leftButtonDown(int x, int y) {
    const auto px = static_cast<float>(x / scaleFactor_);
    const auto py = static_cast<float>(y / scaleFactor_);

    switch (hitTestTopBar(px, py)) {
    case TopZone::SaveAs: browser_.runPresetFileDialog(true); return;
    case TopZone::Load: browser_.runPresetFileDialog(false); return;
    case TopZone::Folder: browser_.openPresetFolder(); return;
    case TopZone::PresetName:
        if (px >= kPresetArrowsLeft)
            browser_.stepPreset(px < kNextPresetLeft ? -1 : +1);
        else
            browser_.showPresetMenu();
        window_.invalidate();
        return;
    case TopZone::Sequencer:
        if (sequencer_ == nullptr) return;
        if (dragIndex_ >= 0) finishDrag();
        sequencer_->toggle();
        hoverIndex_ = -1;
        return;
    case TopZone::None: break;
    }

    if (sequencer_ != nullptr && sequencer_->press(x, y)) return;
    for (std::int32_t k = 0; k < kEditorPageCount && !sequencerShown(); ++k) {
        if (!tabRect(k).contains(px, py)) continue;
        if (dragIndex_ >= 0) finishDrag();
        currentPage_ = k;
        hoverIndex_ = -1;
        window_.invalidate();
        return;
    }

    const std::int32_t row = hitTestControl(x, y);
    if (row < 0) return;
    const ControlSpec& c = controls_[static_cast<std::size_t>(row)];
    const ParamId id = controlParam(c);
    if (id == ParamId::MonoCheck)
        editParam(id, normalized(id) < 0.5 ? 1.0 : 0.0);
    else if (c.isButton)
        showListMenu(row);
    else
        startDrag(row, y);
}

void MouseInteraction::leftButtonUp() {
    if (sequencer_ != nullptr) sequencer_->release();
    if (dragIndex_ >= 0) finishDrag();
}

void MouseInteraction::captureLost() {
    if (sequencer_ != nullptr) sequencer_->captureLost();
    if (dragIndex_ < 0) return;
    endEdit(rowParam(dragIndex_));
    dragIndex_ = -1;
}

void MouseInteraction::leftButtonDoubleClick(int x, int y) {
    if (sequencer_ != nullptr && sequencer_->doubleClick(x, y)) return;
    const std::int32_t row = hitTestControl(x, y);
    if (row < 0) return;
    if (dragIndex_ >= 0) finishDrag();
    const ParamId id = rowParam(row);
    if (id == ParamId::DelaySync)
        setDelaySyncChoice(kDefaultDelaySyncChoice);
    else
        editParam(id, normalizedDefaults()[id]);
}

void MouseInteraction::wheel(int x, int y, int delta, bool shiftDown) {
    if (sequencer_ != nullptr && sequencer_->wheel(x, y, delta, shiftDown)) return;
    const std::int32_t row = hitTestControl(x, y);
    if (row < 0) return;
    const ParamId id = rowParam(row);
    if (id == ParamId::DelaySync) {
        setDelaySyncChoice(currentDelaySyncChoice() + delta / kWheelNotch);
        return;
    }
    const std::int32_t steps = specOf(id).stepCount;
    const double step = steps > 0 ? 1.0 / steps : (shiftDown ? kFineWheelStep : kWheelStep);
    editParam(id, normalized(id) + (delta / static_cast<double>(kWheelNotch)) * step);
}

void MouseInteraction::mouseLeave() {
    if (dragIndex_ >= 0 || (sequencer_ != nullptr && sequencer_->dragging())) return;
    hoverIndex_ = -1;
    hoverZone_ = TopZone::None;
    if (sequencer_ != nullptr) sequencer_->clearHover();
    window_.invalidate();
}

} // namespace zorvane
