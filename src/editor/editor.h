#pragma once

#include "editor/control_specs.h"
#include "editor/drawing_session.h"
#include "editor/mouse_interaction.h"
#include "editor/paint_model.h"
#include "editor/platform_ui.h"
#include "editor/preset_browser.h"
#include "editor/raster_frame.h"
#include "editor/sequencer_page.h"
#include "editor/snapshot_interface.h"
#include "params/param_id.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <array>
#include <memory>
#include <string>

namespace zorvane {

class Canvas;
class Controller;

// The plug-in's view: one canvas on a fixed 1040 x 780 design, stretched by the
// host's content scale factor. The platform window (a thin shell) delivers mouse
// events and the 50 ms timer here and paints what paintModel() describes; without a
// window the view still works, headless, for tools and tests.
class Editor : public Steinberg::Vst::EditorView,
               public Steinberg::IPlugViewContentScaleSupport,
               public IZorvaneSnapshot {
public:
    static constexpr double kMinScaleFactor = 0.5;
    static constexpr double kMaxScaleFactor = 3.0;
    static constexpr int kPollIntervalMs = 50;
    // The one platform type the view attaches to on this platform.
#if defined(_WIN32)
    static constexpr const char* kPlatformType = "HWND";
#else
    static constexpr const char* kPlatformType = "X11EmbedWindowID";
#endif

    // Creates the platform window inside `parent` for an editor being attached;
    // nullptr when that fails. With no factory installed the view attaches without
    // a window of its own.
    using WindowFactory = std::unique_ptr<EditorWindow> (*)(Editor& editor, void* parent,
                                                            Steinberg::FIDString platformType);
    static void setWindowFactory(WindowFactory factory);

    // `platformUi` runs the menus and dialogs; `rasterFrames` makes the off-screen
    // frames of renderPng (without one, renderPng answers kResultFalse); `drawing` is
    // what the window's drawing backend needs running while the view lives, released
    // after the window has gone.
    Editor(Controller* controller, std::unique_ptr<PlatformUi> platformUi, RasterFrameFactory rasterFrames = nullptr,
           std::unique_ptr<DrawingSession> drawing = nullptr);
    ~Editor() override;
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    //--- IPlugView
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;

    //--- IPlugViewContentScaleSupport
    Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

    //--- IZorvaneSnapshot
    Steinberg::tresult PLUGIN_API renderPng(const char* path, Steinberg::int32 page, double scale) override;

    //--- From the platform window (client coordinates in device pixels). While a menu
    // or dialog of ours is open the pointer input is dropped, as it would be for an
    // owner window under a modal dialog: every flow ends before the next click, and
    // a click brings what is open to the front.
    void onMouseMove(int x, int y, bool shiftDown) {
        if (takesInput()) mouse_.mouseMove(x, y, shiftDown);
    }
    void onLeftButtonDown(int x, int y) {
        if (takesInput())
            mouse_.leftButtonDown(x, y);
        else
            platformUi_->bringForward();
    }
    void onLeftButtonUp() {
        if (takesInput()) mouse_.leftButtonUp();
    }
    void onLeftButtonDoubleClick(int x, int y) {
        if (takesInput())
            mouse_.leftButtonDoubleClick(x, y);
        else
            platformUi_->bringForward();
    }
    void onMouseWheel(int x, int y, int delta, bool shiftDown) {
        if (takesInput()) mouse_.wheel(x, y, delta, shiftDown);
    }
    void onMouseLeave() {
        if (takesInput()) mouse_.mouseLeave();
    }
    void onCaptureLost() { mouse_.captureLost(); }
    // The 50 ms poll: picks up changes made by the host, automation or presets.
    // True when it asked for a repaint.
    bool onTimer();

    // What a frame shows now.
    PaintModel paintModel() const;
    void paintFrame(Canvas& canvas) const;

    double scaleFactor() const { return scaleFactor_; }
    // The host's frame, set before attached(); the window shell asks it for the run loop.
    Steinberg::IPlugFrame* frame() const { return plugFrame; }
    bool hasWindow() const { return window_ != nullptr; }
    MouseInteraction& mouse() { return mouse_; }
    PresetBrowser& browser() { return browser_; }
    SequencerPage& sequencer() { return sequencer_; }

    OBJ_METHODS(Editor, EditorView)
    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugViewContentScaleSupport)
    DEF_INTERFACE(IZorvaneSnapshot)
    END_DEFINE_INTERFACES(EditorView)
    REFCOUNT_METHODS(EditorView)

private:
    // What the view logic holds on to: forwards to the platform window while there is one.
    class WindowLink final : public EditorWindow {
    public:
        explicit WindowLink(Editor& editor) : editor_(editor) {}
        void invalidate() override;
        void captureMouse() override;
        void releaseMouse() override;
        void trackMouseLeave() override;
        void resize(int width, int height) override;

    private:
        Editor& editor_;
    };

    void closeWindow();
    bool takesInput() const { return !platformUi_->busy(); }

    Controller* controller_;
    double scaleFactor_ = 1.0;
    std::array<ControlSpec, kControlCount> controls_ = kControlSpecs;
    ParamArray<double> valueCache_{};
    std::string lastPresetName_;
    bool isOpen_ = false; // between attached and removed
    // Before window_: members go in reverse order, so the window never outlives it.
    std::unique_ptr<DrawingSession> drawing_;
    std::unique_ptr<EditorWindow> window_;
    std::unique_ptr<PlatformUi> platformUi_;
    RasterFrameFactory rasterFrames_;
    WindowLink windowLink_{*this};
    PresetBrowser browser_;
    SequencerPage sequencer_;
    MouseInteraction mouse_;
};

} // namespace zorvane
