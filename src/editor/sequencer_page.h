#pragma once

#include "editor/mouse_interaction.h"
#include "editor/platform_ui.h"
#include "editor/sequencer_layout.h"
#include "editor/sequencer_view.h"
#include "sequencer/sequencer_params.h"

#include <cstdint>

namespace zorvane {

class Controller;

// The step sequencer's page: whether it is shown, and the mouse on its controls.
// Pattern edits go to the controller as whole patterns (stored, sent to the
// processor, the project marked dirty); "Sequencer", "Pattern" and "Swing" are host
// parameters and go through beginEdit/performEdit/endEdit like every other value.
// The page never changes the tab selection, so leaving it shows the page from before.
class SequencerPage {
public:
    // Ids of menu items: kListItemBase + entry, as the editor's list menus number them.
    static constexpr int kListItemBase = MouseInteraction::kListItemBase;

    // `scaleFactor` belongs to the view and outlives this object.
    SequencerPage(Controller& controller, PlatformUi& ui, EditorWindow& window, const double& scaleFactor);

    bool shown() const { return shown_; }
    // Shows the page or leaves it; a drag of its own ends first.
    void toggle();

    // Client coordinates in device pixels. Each answers whether the page took the
    // event; it takes none while hidden.
    bool press(int x, int y);
    bool doubleClick(int x, int y);
    bool wheel(int x, int y, int delta, bool shiftDown);
    // True when the control under the mouse changed.
    bool updateHover(int x, int y);
    void clearHover() { hover_ = -1; }

    bool dragging() const { return dragRow_ >= 0; }
    void drag(int y, bool shiftDown);
    // Ends the drag and releases the capture (a capture loss it causes finds no drag).
    void release();
    // The capture went elsewhere, or the window is going: the edit ends, the capture is left alone.
    void captureLost();

    // Row of kSequencerControls under a client point, -1 for none or while hidden.
    std::int32_t hitTest(int cx, int cy) const;
    std::int32_t hover() const { return hover_; }
    // The pattern the editor shows and edits: the one "Pattern" selects.
    int patternIndex() const;

    // The 50 ms poll: true when something a frame shows of the page has changed
    // since the last call (while hidden, only the toggle's lamp counts).
    bool poll();
    SequencerView view() const;

private:
    struct Polled {
        PatternBank patterns{};
        double on = 0.0;
        double pattern = 0.0;
        double swing = 0.0;
        int playingStep = -1;
    };

    const SequencerControl& control(std::int32_t row) const;
    double hostValue(SequencerParamId id) const;
    void editHost(SequencerParamId id, double value);
    void performHost(SequencerParamId id, double value);
    Pattern current() const;
    void store(const Pattern& pattern);

    // The knob-like controls (step note and octave, length, swing, the densities)
    // on a normalised 0..1 scale with their step counts.
    static bool isDraggable(SequencerControlKind kind);
    static int stepsOf(SequencerControlKind kind);
    double valueOf(const SequencerControl& c) const;
    double defaultOf(const SequencerControl& c) const;
    void setValue(const SequencerControl& c, double value);

    void click(std::int32_t row);
    void showCopyMenu(const SequencerControl& c);
    void showScaleMenu(const SequencerControl& c);
    void generate();
    Polled readPolled() const;

    Controller& controller_;
    PlatformUi& ui_;
    EditorWindow& window_;
    const double& scaleFactor_;

    bool shown_ = false;
    std::int32_t hover_ = -1;
    std::int32_t dragRow_ = -1;
    int dragStartY_ = 0;
    double dragStartValue_ = 0.0;
    Polled polled_;
};

} // namespace zorvane
