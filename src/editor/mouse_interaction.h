#pragma once

#include "editor/control_specs.h"
#include "editor/platform_ui.h"
#include "params/param_id.h"

#include <cstdint>
#include <span>

namespace zorvane {

class Controller;
class PresetBrowser;
class SequencerPage;

// Turns the window's mouse events into parameter edits, page changes and browser
// actions. Positions arrive as client points in device pixels and are divided by
// the scale factor before they meet the layout. Every value change goes through
// the controller framed by beginEdit/endEdit, so hosts record automation properly.
class MouseInteraction {
public:
    // Drag laws: normalised change per logical pixel.
    static constexpr double kDragPerPixel = 0.004;      // 250 px cover the range
    static constexpr double kFineDragPerPixel = 0.0005; // 2000 px with Shift
    // Wheel: one notch (120) moves a knob by this much; lists move by one entry.
    static constexpr double kWheelStep = 0.015;
    static constexpr double kFineWheelStep = 0.001;
    static constexpr int kWheelNotch = 120;
    // Ids of list menu items: kListItemBase + entry.
    static constexpr int kListItemBase = 200;
    // The SYNC choice a reset restores: "1/8 D", matching both parameters' defaults.
    static constexpr std::int32_t kDefaultDelaySyncChoice = 3;

    // `controls` and `scaleFactor` belong to the view and outlive this object.
    // With a sequencer page, its top-bar button shows it over the lower half, and the
    // page takes the events there.
    MouseInteraction(Controller& controller, PlatformUi& ui, EditorWindow& window, PresetBrowser& browser,
                     const double& scaleFactor, std::span<const ControlSpec> controls,
                     SequencerPage* sequencer = nullptr);

    // Window events, client coordinates in device pixels.
    void mouseMove(int x, int y, bool shiftDown);
    void leftButtonDown(int x, int y);
    void leftButtonUp();
    void leftButtonDoubleClick(int x, int y);
    void wheel(int x, int y, int delta, bool shiftDown);
    void mouseLeave();
    void captureLost();

    // Ends a drag without touching the mouse capture (the window is going away).
    void endDragForClose();

    // Row of the live control under a client point, or -1. While the sequencer page
    // is shown, the lower page's controls are under it.
    std::int32_t hitTestControl(int cx, int cy) const;
    // Top-bar zone under a logical point.
    static TopZone hitTestTopBar(float px, float py);

    // The one path by which the editor changes a value: clamped, quantised for
    // stepped parameters, and the amp envelope switched to ADSR first when an ADSR
    // knob is touched while it is CLASSIC.
    void setParamFromEditor(ParamId id, double value);
    // setParamFromEditor framed by beginEdit/endEdit.
    void editParam(ParamId id, double value);
    // Writes a SYNC choice 0..10 to "Delay sync" and "Delay long sync" in one group edit.
    void setDelaySyncChoice(std::int32_t choice);
    std::int32_t currentDelaySyncChoice() const;
    void showListMenu(std::int32_t row);

    std::int32_t dragIndex() const { return dragIndex_; }
    std::int32_t hoverIndex() const { return hoverIndex_; }
    TopZone hoverZone() const { return hoverZone_; }
    std::int32_t currentPage() const { return currentPage_; }

private:
    ParamId rowParam(std::int32_t row) const;
    double normalized(ParamId id) const;
    void beginEdit(ParamId id);
    void performEdit(ParamId id, double value);
    void endEdit(ParamId id);
    // endEdit and back to idle; the capture is released after, so a capture-lost
    // event it triggers finds no drag.
    void finishDrag();
    void startDrag(std::int32_t row, int y);
    bool sequencerShown() const;

    Controller& controller_;
    PlatformUi& ui_;
    EditorWindow& window_;
    PresetBrowser& browser_;
    const double& scaleFactor_;
    std::span<const ControlSpec> controls_;
    SequencerPage* sequencer_;

    std::int32_t dragIndex_ = -1;
    std::int32_t hoverIndex_ = -1;
    int dragStartY_ = 0;
    std::int32_t currentPage_ = kOpeningPage;
    TopZone hoverZone_ = TopZone::None;
    double dragStartValue_ = 0.0;
};

} // namespace zorvane
