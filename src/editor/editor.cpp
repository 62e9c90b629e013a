/*
 * Connects the host's view calls, the platform window and the objects behind the pages. attached()
 * gets a window from the installed factory, and that window's events and timer come back through
 * the Editor. On each tick onTimer() compares the controller's state with what it saw last and
 * asks for a repaint on a difference; paintFrame() then builds a new PaintModel from live state.
 * The page objects reach the window only through windowLink_, which does nothing while there is no
 * window. removed(), a repeated attached() and the destructor share closeWindow().
 */
#include "editor/editor.h"

#include "editor/painter.h"
#include "plugin/controller.h"
#include "presets/factory_bank.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace zorvane {

using namespace Steinberg;

namespace {

// One pointer for the whole process: a change affects later attached() calls, not windows that
// already exist.
std::atomic<Editor::WindowFactory> gWindowFactory{nullptr};

static_assert(kSnapshotPageCount == kEditorPageCount && kSnapshotWidth == kDesignWidth &&
              kSnapshotHeight == kDesignHeight);

// The casts cut fractions off: a scale of 1.333 gives 1386 x 1039, from 1386.32 and 1039.74.
ViewRect designRect(double scale) {
    return ViewRect(0, 0, static_cast<int32>(scale * kDesignWidth), static_cast<int32>(scale * kDesignHeight));
}

} // namespace

void Editor::setWindowFactory(WindowFactory factory) { gWindowFactory.store(factory); }

// platformUi must not be null, since it is dereferenced here. The page objects keep references to
// windowLink_ and scaleFactor_, so those members have to stay declared before them.
Editor::Editor(Controller* controller, std::unique_ptr<PlatformUi> platformUi, RasterFrameFactory rasterFrames,
               std::unique_ptr<DrawingSession> drawing)
    : EditorView(controller, nullptr), controller_(controller), drawing_(std::move(drawing)),
      platformUi_(std::move(platformUi)), rasterFrames_(rasterFrames),
      browser_(*controller, *platformUi_, windowLink_, scaleFactor_),
      sequencer_(*controller, *platformUi_, windowLink_, scaleFactor_),
      mouse_(*controller, *platformUi_, windowLink_, browser_, scaleFactor_, controls_, &sequencer_) {
    setRect(designRect(1.0));
    valueCache_.fill(0.0);
}

// Covers a view released without removed(); after removed() the call finds isOpen_ false and does
// nothing.
Editor::~Editor() { closeWindow(); }

tresult PLUGIN_API Editor::isPlatformTypeSupported(FIDString type) {
    return type != nullptr && std::strcmp(type, kPlatformType) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API Editor::attached(void* parent, FIDString type) {
    if (parent == nullptr || isPlatformTypeSupported(type) != kResultTrue) return kResultFalse;
    if (isOpen_) closeWindow();
    if (const WindowFactory factory = gWindowFactory.load()) {
        window_ = factory(*this, parent, type);
        // isOpen_ is still false here, so a later removed() has nothing to tear down.
        if (!window_) return kResultFalse;
    }
    // Set without a window too, so that closing a headless view still ends its drags and tells
    // platformUi_.
    isOpen_ = true;
    platformUi_->viewAttached(plugFrame);
    // Every value counts as changed at the first tick, so the first frame is complete.
    valueCache_.fill(-1.0);
    return EditorView::attached(parent, type);
}

tresult PLUGIN_API Editor::removed() {
    closeWindow();
    return EditorView::removed();
}

void Editor::closeWindow() {
    if (!isOpen_) return;
    // The host must see the knob's edit end before the window (and its capture) goes.
    mouse_.endDragForClose();
    // Dialogs first: they may be placed on the window, and none may answer into a
    // view that has left the host.
    platformUi_->viewRemoved();
    // reset() clears the pointer before destroying the window, so a windowLink_ call made during
    // the destruction is dropped.
    window_.reset();
    isOpen_ = false;
}

tresult PLUGIN_API Editor::onSize(ViewRect* newSize) {
    if (newSize == nullptr) return kInvalidArgument;
    setRect(*newSize);
    if (window_) {
        window_->resize(newSize->getWidth(), newSize->getHeight());
        window_->invalidate();
    }
    return kResultOk;
}

tresult PLUGIN_API Editor::setContentScaleFactor(ScaleFactor factor) {
    // NaN has to be refused here, because std::clamp would let it through.
    if (!std::isfinite(factor) || factor <= 0.0f) return kInvalidArgument;
    // Stored before resizeView(), so an onSize() that arrives inside that call already finds the
    // new factor. A factor of 4 becomes 3 and asks for 3120 x 2340.
    scaleFactor_ = std::clamp(static_cast<double>(factor), kMinScaleFactor, kMaxScaleFactor);
    ViewRect wanted = designRect(scaleFactor_);
    if (plugFrame != nullptr)
        plugFrame->resizeView(this, &wanted); // the host answers with onSize
    else
        setRect(wanted);
    return kResultOk;
}

bool Editor::onTimer() {
    bool valueChanged = false;
    for (std::size_t i = 0; i < kParamCount; ++i) {
        const double v = controller_->getParamNormalized(static_cast<Vst::ParamID>(i));
        // Written so that a NaN on either side counts as a change.
        if (!(v == valueCache_[i])) {
            valueCache_[i] = v;
            valueChanged = true;
        }
    }
    std::string name = controller_->displayedPresetName();
    const bool nameChanged = name != lastPresetName_;
    if (nameChanged) lastPresetName_ = std::move(name);
    // Polled even when a repaint is already certain, so all three sources are brought up to date
    // in the same tick.
    const bool sequencerChanged = sequencer_.poll();
    if (!nameChanged && !valueChanged && !sequencerChanged) return false;
    windowLink_.invalidate();
    return true;
}

PaintModel Editor::paintModel() const {
    PaintModel model;
    for (std::size_t i = 0; i < kParamCount; ++i)
        model.values[i] = controller_->getParamNormalized(static_cast<Vst::ParamID>(i));
    model.currentPage = mouse_.currentPage();
    model.hoverIndex = mouse_.hoverIndex();
    model.hoverZone = mouse_.hoverZone();
    model.presetName = controller_->displayedPresetName();
    model.sequencer = sequencer_.view();
    const PresetData& reference = controller_->referencePreset();
    if (reference.name.empty())
        model.presetCaption = PresetCaption::Factory;
    else if (valuesMatch(controller_->captureCurrentValues(), reference.values))
        model.presetCaption = PresetCaption::User;
    else
        model.presetCaption = PresetCaption::UserModified;
    return model;
}

void Editor::paintFrame(Canvas& canvas) const { paint(canvas, paintModel()); }

tresult PLUGIN_API Editor::renderPng(const char* path, int32 page, double scale) {
    // Page -1 means the view as it stands, including a shown sequencer page.
    if (path == nullptr || page < -1 || page >= kEditorPageCount || !snapshotScaleValid(scale)) return kInvalidArgument;
    PaintModel model = paintModel();
    if (page >= 0) {
        // Only the local model changes; the page selected in the live view stays as it is.
        model.currentPage = page;
        model.sequencer.shown = false; // a page of its own was asked for
    }
    return writeSnapshotPng(rasterFrames_, model, path, scale).empty() ? kResultOk : kResultFalse;
}

void Editor::WindowLink::invalidate() {
    if (editor_.window_) editor_.window_->invalidate();
}
void Editor::WindowLink::captureMouse() {
    if (editor_.window_) editor_.window_->captureMouse();
}
void Editor::WindowLink::releaseMouse() {
    if (editor_.window_) editor_.window_->releaseMouse();
}
void Editor::WindowLink::trackMouseLeave() {
    if (editor_.window_) editor_.window_->trackMouseLeave();
}
void Editor::WindowLink::resize(int width, int height) {
    if (editor_.window_) editor_.window_->resize(width, height);
}

} // namespace zorvane
