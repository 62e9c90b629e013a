// The editor's window on Linux: a child of the host's X11 window, with its own
// connection to the X server. The host's run loop (IRunLoop, asked from the view's
// IPlugFrame) watches that connection and drives the 50 ms poll; X events become the
// editor's mouse calls, and every frame is painted off screen with Cairo and copied
// onto the window in one go.

#include "editor/editor_platform.h"

#include "editor/cairo/cairo_canvas.h"
#include "editor/editor.h"
#include "editor/x11/x11_backbuffer.h"
#include "editor/x11/x11_error_trap.h"
#include "editor/x11/x11_owner.h"

#include "pluginterfaces/gui/iplugview.h"

#include <X11/Xlib.h>
#include <X11/cursorfont.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zorvane {

using namespace Steinberg;

namespace x11 {

namespace {

constexpr long kEventMask =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask | StructureNotifyMask;
constexpr unsigned kPointerGrabMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

// A second press closer than this, in time and on each axis, is a double-click
// (the usual desktop defaults).
constexpr std::uint32_t kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 4;

constexpr int kWheelNotch = 120;

class X11EditorWindow;

// What the run loop holds on to. It may keep a reference after the window is gone;
// from then on the calls do nothing.
class RunLoopClient final : public Linux::IEventHandler, public Linux::ITimerHandler {
public:
    explicit RunLoopClient(X11EditorWindow* window) : window_(window) {}
    void detach() { window_ = nullptr; }

    void PLUGIN_API onFDIsSet(Linux::FileDescriptor fd) override;
    void PLUGIN_API onTimer() override;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (obj == nullptr) return kInvalidArgument;
        if (FUnknownPrivate::iidEqual(iid, Linux::IEventHandler::iid) ||
            FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
            *obj = static_cast<Linux::IEventHandler*>(this);
        } else if (FUnknownPrivate::iidEqual(iid, Linux::ITimerHandler::iid)) {
            *obj = static_cast<Linux::ITimerHandler*>(this);
        } else {
            *obj = nullptr;
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }
    uint32 PLUGIN_API addRef() override { return ++refs_; }
    uint32 PLUGIN_API release() override {
        const uint32 left = --refs_;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<uint32> refs_{1};
    X11EditorWindow* window_;
};

class X11EditorWindow final : public EditorWindow {
public:
    // Takes over the connection and one reference to the run loop.
    X11EditorWindow(Editor& editor, Display* display, Linux::IRunLoop* runLoop)
        : editor_(editor), display_(display), runLoop_(runLoop), client_(new RunLoopClient(this)) {}

    ~X11EditorWindow() override {
        ErrorTrap trap(display_);
        if (timerRegistered_) runLoop_->unregisterTimer(client_);
        if (eventsRegistered_) runLoop_->unregisterEventHandler(client_);
        client_->detach();
        client_->release();
        runLoop_->release();
        if (captured_) XUngrabPointer(display_, CurrentTime);
        backbuffer_.reset();
        if (window_ != 0 && !windowGone_) XDestroyWindow(display_, window_);
        if (cursor_ != 0) XFreeCursor(display_, cursor_);
        XCloseDisplay(display_);
    }
    X11EditorWindow(const X11EditorWindow&) = delete;
    X11EditorWindow& operator=(const X11EditorWindow&) = delete;

    bool open(Window parent) {
        ErrorTrap trap(display_);
        XWindowAttributes parentAttributes{};
        if (XGetWindowAttributes(display_, parent, &parentAttributes) == 0 || !trap.sync()) return false;

        const ViewRect& rect = editor_.getRect();
        width_ = std::max(1, static_cast<int>(rect.getWidth()));
        height_ = std::max(1, static_cast<int>(rect.getHeight()));
        cursor_ = XCreateFontCursor(display_, XC_left_ptr);

        XSetWindowAttributes attributes{};
        attributes.background_pixmap = None; // the paint covers every pixel: no erase, no flicker
        attributes.border_pixel = 0;
        attributes.bit_gravity = NorthWestGravity;
        attributes.event_mask = kEventMask;
        attributes.cursor = cursor_;
        window_ = XCreateWindow(display_, parent, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                                0, CopyFromParent, InputOutput, CopyFromParent,
                                CWBackPixmap | CWBorderPixel | CWBitGravity | CWEventMask | CWCursor, &attributes);
        XStoreName(display_, window_, "Zorvane");
        XMapWindow(display_, window_);
        XWindowAttributes own{};
        if (!trap.sync() || XGetWindowAttributes(display_, window_, &own) == 0 || !trap.sync()) {
            windowGone_ = true; // never made: nothing to destroy
            return false;
        }
        backbuffer_ = std::make_unique<Backbuffer>(display_, window_, own.visual);

        eventsRegistered_ = runLoop_->registerEventHandler(client_, ConnectionNumber(display_)) == kResultOk;
        if (!eventsRegistered_) return false;
        timerRegistered_ = runLoop_->registerTimer(client_, Editor::kPollIntervalMs) == kResultOk;
        if (!timerRegistered_) return false;
        // The round trips above have already read the first Expose into Xlib's queue,
        // where it would wait for the timer: ask for one that arrives on the
        // descriptor the run loop watches.
        XClearArea(display_, window_, 0, 0, 0, 0, True);
        XFlush(display_);
        return true;
    }

    //--- EditorWindow
    void invalidate() override {
        dirty_ = true;
        // Inside our own handlers the frame is painted before they return; from
        // anywhere else an Expose wakes the run loop up.
        if (dispatching_ || windowGone_) return;
        ErrorTrap trap(display_);
        XClearArea(display_, window_, 0, 0, 0, 0, True);
        XFlush(display_);
    }

    void captureMouse() override {
        if (windowGone_) return;
        ErrorTrap trap(display_);
        // Even if the grab is refused, the implicit grab of the press carries the
        // drag up to the release.
        XGrabPointer(display_, window_, False, kPointerGrabMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        captured_ = true;
    }

    void releaseMouse() override {
        if (!captured_) return;
        captured_ = false;
        {
            ErrorTrap trap(display_);
            XUngrabPointer(display_, CurrentTime);
            XFlush(display_);
        }
        // As a window system reports the end of a capture at once.
        editor_.onCaptureLost();
    }

    void trackMouseLeave() override { trackingLeave_ = true; }

    void resize(int width, int height) override {
        width_ = std::max(1, width);
        height_ = std::max(1, height);
        if (windowGone_) return;
        ErrorTrap trap(display_);
        XResizeWindow(display_, window_, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
        XFlush(display_);
    }

    //--- From the run loop
    void onEvents() { runHandler(false); }
    void onTimerTick() { runHandler(true); }

private:
    OwnerWindow owner() const { return {display_, window_, editor_.scaleFactor()}; }

    void runHandler(bool poll) {
        ErrorTrap trap(display_);
        OwnerScope scope(owner());
        dispatching_ = true;
        // Events the library has already read (during a round trip, or while a flush
        // waited to write) never make the descriptor readable again. So we go on
        // until XPending, which flushes and then looks, finds nothing; and the timer
        // drains the queue as well.
        do {
            drainEvents();
            if (poll) editor_.onTimer();
            poll = false;
            paintIfDirty();
        } while (XPending(display_) > 0);
        dispatching_ = false;
    }

    void drainEvents() {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            handle(event);
        }
    }

    void handle(XEvent& event) {
        switch (event.type) {
        case Expose:
            if (event.xexpose.window == window_) dirty_ = true;
            break;
        case ConfigureNotify:
            if (event.xconfigure.window == window_) {
                width_ = std::max(1, event.xconfigure.width);
                height_ = std::max(1, event.xconfigure.height);
                dirty_ = true;
            }
            break;
        case MapNotify: dirty_ = true; break;
        case UnmapNotify: loseCapture(); break;
        case DestroyNotify:
            if (event.xdestroywindow.window == window_) {
                // The host destroyed its window, and ours with it.
                windowGone_ = true;
                loseCapture();
            }
            break;
        case ButtonPress: onButtonPress(event.xbutton); break;
        case ButtonRelease:
            if (event.xbutton.button == Button1) editor_.onLeftButtonUp();
            break;
        case MotionNotify: {
            // Only the newest of a run of moves matters; never reorder past a button.
            XEvent next;
            while (XEventsQueued(display_, QueuedAlready) > 0) {
                XPeekEvent(display_, &next);
                if (next.type != MotionNotify || next.xmotion.window != event.xmotion.window) break;
                XNextEvent(display_, &event);
            }
            editor_.onMouseMove(event.xmotion.x, event.xmotion.y, (event.xmotion.state & ShiftMask) != 0);
            break;
        }
        case LeaveNotify: onLeave(event.xcrossing); break;
        default: break;
        }
    }

    void onButtonPress(const XButtonEvent& b) {
        const bool shift = (b.state & ShiftMask) != 0;
        switch (b.button) {
        case Button1: {
            const auto elapsed = static_cast<std::uint32_t>(b.time - pressTime_);
            const bool doubleClick = havePress_ && elapsed <= kDoubleClickMs &&
                                     std::abs(b.x - pressX_) <= kDoubleClickDistance &&
                                     std::abs(b.y - pressY_) <= kDoubleClickDistance;
            if (doubleClick) {
                havePress_ = false; // a third press starts over
                editor_.onLeftButtonDoubleClick(b.x, b.y);
            } else {
                havePress_ = true;
                pressTime_ = b.time;
                pressX_ = b.x;
                pressY_ = b.y;
                editor_.onLeftButtonDown(b.x, b.y);
            }
            break;
        }
        case Button4: editor_.onMouseWheel(b.x, b.y, kWheelNotch, shift); break;
        case Button5: editor_.onMouseWheel(b.x, b.y, -kWheelNotch, shift); break;
        default: break;
        }
    }

    void onLeave(const XCrossingEvent& c) {
        if (c.window != window_ || c.detail == NotifyInferior) return;
        // We never ungrab while captured_ is set, so a grab ending here was ended by
        // the server (our window became unviewable) or taken by another client.
        if ((c.mode == NotifyUngrab || c.mode == NotifyGrab) && captured_) loseCapture();
        // While we hold the pointer the leave is reported by the ungrab.
        if (captured_ || !trackingLeave_) return;
        trackingLeave_ = false;
        editor_.onMouseLeave();
    }

    void loseCapture() {
        if (!captured_) return;
        captured_ = false;
        editor_.onCaptureLost();
    }

    void paintIfDirty() {
        if (!dirty_ || windowGone_ || !backbuffer_) return;
        dirty_ = false;
        const int w = width_;
        const int h = height_;
        backbuffer_->paint(w, h, [this, w, h](cairo_t* cr) {
            CairoCanvas canvas(cr, w, h);
            editor_.paintFrame(canvas);
        });
    }

    Editor& editor_;
    Display* display_;
    Linux::IRunLoop* runLoop_;
    RunLoopClient* client_;
    Window window_ = 0;
    Cursor cursor_ = 0;
    std::unique_ptr<Backbuffer> backbuffer_;
    int width_ = 1;
    int height_ = 1;
    bool eventsRegistered_ = false;
    bool timerRegistered_ = false;
    bool dirty_ = false;
    bool dispatching_ = false;
    bool captured_ = false;
    bool trackingLeave_ = false;
    bool windowGone_ = false;
    bool havePress_ = false;
    Time pressTime_ = 0;
    int pressX_ = 0;
    int pressY_ = 0;
};

void PLUGIN_API RunLoopClient::onFDIsSet(Linux::FileDescriptor) {
    if (window_ != nullptr) window_->onEvents();
}

void PLUGIN_API RunLoopClient::onTimer() {
    if (window_ != nullptr) window_->onTimerTick();
}

} // namespace
} // namespace x11

std::unique_ptr<EditorWindow> makeEditorWindow(Editor& editor, void* parent, FIDString platformType) {
    using namespace x11;
    if (parent == nullptr || platformType == nullptr || std::strcmp(platformType, kPlatformTypeX11EmbedWindowID) != 0)
        return nullptr;
    IPlugFrame* frame = editor.frame();
    if (frame == nullptr) return nullptr;
    Linux::IRunLoop* runLoop = nullptr;
    if (frame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&runLoop)) != kResultOk ||
        runLoop == nullptr)
        return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        runLoop->release();
        return nullptr;
    }
    // Nothing may be thrown across the host interface; once constructed, the
    // window's destructor undoes whatever open() managed to do.
    std::unique_ptr<X11EditorWindow> window;
    try {
        window = std::make_unique<X11EditorWindow>(editor, display, runLoop);
    } catch (...) {
        runLoop->release();
        XCloseDisplay(display);
        return nullptr;
    }
    try {
        if (!window->open(static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent)))) return nullptr;
    } catch (...) {
        return nullptr;
    }
    return window;
}

} // namespace zorvane
