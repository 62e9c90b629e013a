#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace zorvane::test {

// The tests' own connections look at windows that may vanish under them (a menu
// closing); errors there are expected and ignored. Errors on any other connection go
// to the handler that was there, so the code under test still has to catch its own.
class TolerantXErrors {
public:
    // Once, before any window code runs (it swaps handlers while it works).
    static void install() {
        static std::once_flag once;
        std::call_once(once, [] { state().previous = XSetErrorHandler(&handle); });
    }
    static void watch(Display* d) {
        std::lock_guard lock(state().mutex);
        state().displays.push_back(d);
    }
    static void unwatch(Display* d) {
        std::lock_guard lock(state().mutex);
        std::erase(state().displays, d);
    }

private:
    struct State {
        std::mutex mutex;
        std::vector<Display*> displays;
        XErrorHandler previous = nullptr;
    };
    static State& state() {
        static State s;
        return s;
    }
    static int handle(Display* d, XErrorEvent* e) {
        XErrorHandler previous = nullptr;
        {
            std::lock_guard lock(state().mutex);
            if (std::find(state().displays.begin(), state().displays.end(), d) != state().displays.end()) return 0;
            previous = state().previous;
        }
        return previous != nullptr ? previous(d, e) : 0;
    }
};

// One connection to the tests' X server, as a user and a window manager would see
// it: makes host windows, reads pixels back, finds windows, and moves the real
// (virtual) pointer and keyboard through XTest, so grabs and crossings happen as
// they do for a person.
class XClient {
public:
    struct Geometry {
        int x = 0; // on the root window
        int y = 0;
        int width = 0;
        int height = 0;
        Window parent = 0;
    };

    XClient() : display_(XOpenDisplay(nullptr)) {
        if (display_ != nullptr) TolerantXErrors::watch(display_);
    }
    ~XClient() {
        if (display_ == nullptr) return;
        XCloseDisplay(display_);
        TolerantXErrors::unwatch(display_);
    }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    Display* display() const { return display_; }
    Window root() const { return DefaultRootWindow(display_); }

    // A mapped top-level window, the way a host's editor frame would be.
    Window createTopLevel(int width, int height, int x = 40, int y = 30) {
        XSetWindowAttributes a{};
        a.background_pixel = 0x203040;
        a.event_mask = StructureNotifyMask;
        const Window w =
            XCreateWindow(display_, root(), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &a);
        XMapWindow(display_, w);
        waitUntil([&] { return viewable(w); });
        return w;
    }

    // A mapped window inside `parent`.
    Window createChild(Window parent, int width, int height, int x = 0, int y = 0) {
        XSetWindowAttributes a{};
        a.background_pixel = 0x304050;
        const Window w =
            XCreateWindow(display_, parent, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &a);
        XMapWindow(display_, w);
        XSync(display_, False);
        return w;
    }

    // A host's window as a reparenting window manager leaves it: the manager's frame
    // on the root, the host's top-level window (with WM_STATE) inside it, and the
    // window the host gives a plug-in's view inside that.
    struct FramedHost {
        Window frame = 0;
        Window topLevel = 0;
        Window viewParent = 0;
    };
    FramedHost createFramedHost(int width, int height, int x = 40, int y = 30) {
        FramedHost h;
        h.frame = createTopLevel(width + 8, height + 30, x, y);
        h.topLevel = createChild(h.frame, width, height, 4, 26);
        const Atom wmState = XInternAtom(display_, "WM_STATE", False);
        const long state[2] = {NormalState, None};
        XChangeProperty(display_, h.topLevel, wmState, wmState, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(state), 2);
        h.viewParent = createChild(h.topLevel, width, height - 20, 0, 20);
        waitUntil([&] { return viewable(h.viewParent); });
        return h;
    }

    // A mapped top-level window that says process `pid` made it (_NET_WM_PID).
    Window createWindowOfProcess(pid_t pid, int width, int height, int x, int y) {
        const Window w = createTopLevel(width, height, x, y);
        const long value = pid;
        XChangeProperty(display_, w, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
        XSync(display_, False);
        return w;
    }

    std::optional<Window> transientFor(Window w) {
        Window owner = 0;
        if (XGetTransientForHint(display_, w, &owner) == 0) return std::nullopt;
        return owner;
    }

    // Whether `a` is stacked above `b`, both windows on the root.
    bool above(Window a, Window b) {
        const auto order = childrenOf(root()); // bottom to top
        const auto ia = std::find(order.begin(), order.end(), a);
        const auto ib = std::find(order.begin(), order.end(), b);
        return ia != order.end() && ib != order.end() && ia > ib;
    }

    Window focus() {
        Window w = 0;
        int revert = 0;
        XGetInputFocus(display_, &w, &revert);
        return w;
    }
    void giveFocusTo(Window w) {
        XSetInputFocus(display_, w, RevertToParent, CurrentTime);
        XSync(display_, False);
    }

    bool viewable(Window w) {
        XWindowAttributes a{};
        return XGetWindowAttributes(display_, w, &a) != 0 && a.map_state == IsViewable;
    }

    std::vector<Window> childrenOf(Window w) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        std::vector<Window> out;
        if (XQueryTree(display_, w, &rootReturn, &parent, &children, &count) != 0)
            out.assign(children, children + count);
        if (children != nullptr) XFree(children);
        return out;
    }

    Geometry geometryOf(Window w) {
        Geometry g;
        XWindowAttributes a{};
        if (XGetWindowAttributes(display_, w, &a) == 0) return g;
        Window child = 0;
        XTranslateCoordinates(display_, w, root(), 0, 0, &g.x, &g.y, &child);
        g.width = a.width;
        g.height = a.height;
        Window rootReturn = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, w, &rootReturn, &g.parent, &children, &count) != 0 && children != nullptr)
            XFree(children);
        return g;
    }

    // Mapped override-redirect windows on the root, bottom to top: our popup menus.
    std::vector<Window> popups() {
        std::vector<Window> out;
        for (Window w : childrenOf(root())) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display_, w, &a) != 0 && a.map_state == IsViewable && a.override_redirect)
                out.push_back(w);
        }
        return out;
    }

    // A mapped top-level window whose WM_NAME is `title`.
    std::optional<Window> windowTitled(const std::string& title) {
        for (Window w : childrenOf(root())) {
            char* name = nullptr;
            const bool match = XFetchName(display_, w, &name) != 0 && name != nullptr && title == name;
            if (name != nullptr) XFree(name);
            if (match && viewable(w)) return w;
        }
        return std::nullopt;
    }

    // Whether another client holds the keyboard (a menu grabs it after the pointer).
    bool keyboardGrabbedElsewhere() {
        const int r = XGrabKeyboard(display_, root(), False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (r == GrabSuccess) XUngrabKeyboard(display_, CurrentTime);
        XSync(display_, False);
        return r == AlreadyGrabbed;
    }

    // Whether another client holds the pointer (a grab left behind stops the
    // whole desktop's pointer input).
    bool pointerGrabbedElsewhere() {
        const int r = XGrabPointer(display_, root(), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                                   CurrentTime);
        if (r == GrabSuccess) XUngrabPointer(display_, CurrentTime);
        XSync(display_, False);
        return r == AlreadyGrabbed;
    }

    // 0xRRGGBB pixels of the window, row by row.
    std::vector<std::uint32_t> pixels(Window w, int width, int height) {
        std::vector<std::uint32_t> out;
        XImage* image = XGetImage(display_, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (image == nullptr) return out;
        out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xffffffu);
        XDestroyImage(image);
        return out;
    }
    std::uint32_t pixel(Window w, int x, int y) {
        XImage* image = XGetImage(display_, w, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return 0xff000000u; // no colour has this value
        const auto p = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xffffffu;
        XDestroyImage(image);
        return p;
    }

    //--- Input through XTest
    void pointerTo(Window w, int x, int y) {
        int rx = 0;
        int ry = 0;
        Window child = 0;
        XTranslateCoordinates(display_, w, root(), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(display_, -1, rx, ry, CurrentTime);
        XSync(display_, False);
    }
    void button(unsigned b, bool down, unsigned long delayMs = 0) {
        XTestFakeButtonEvent(display_, b, down ? True : False, delayMs);
        XSync(display_, False);
    }
    void click(unsigned b = Button1) {
        button(b, true);
        button(b, false);
    }
    void key(KeySym sym, bool down) {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), down ? True : False, CurrentTime);
        XSync(display_, False);
    }
    void tap(KeySym sym) {
        key(sym, true);
        key(sym, false);
    }

    // Polls `done` until it holds or the time is up (never for long: the tests
    // stay within seconds even when something is broken).
    static bool waitUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

private:
    Display* display_;
};

} // namespace zorvane::test
