#include "editor/x11/x11_stacking.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace zorvane::x11 {
namespace {

// Deeper than any host nests its windows; a loop in a broken tree ends here.
constexpr int kMaxDepth = 64;

bool hasProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format,
                                          &count, &after, &data);
    if (data != nullptr) XFree(data);
    return status == Success && type != None;
}

bool parentOf(Display* display, Window window, Window& root, Window& parent) {
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return false;
    if (children != nullptr) XFree(children);
    return true;
}

std::vector<Window> childrenOf(Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> out;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0 && children != nullptr)
        out.assign(children, children + count);
    if (children != nullptr) XFree(children);
    return out;
}

bool ownedBy(Display* display, Window window, Atom pidAtom, pid_t pid) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data);
    bool match = false;
    if (status == Success && type == XA_CARDINAL && format == 32 && count == 1 && data != nullptr) {
        // Format 32 data comes as longs, whatever their width.
        long value = 0;
        std::memcpy(&value, data, sizeof value);
        match = static_cast<unsigned long>(value) == static_cast<unsigned long>(pid);
    }
    if (data != nullptr) XFree(data);
    return match;
}

bool viewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

} // namespace

unsigned long hostTopLevel(Display* display, unsigned long window) {
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    Window current = window;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        if (hasProperty(display, current, wmState)) return current;
        Window root = 0;
        Window parent = 0;
        if (!parentOf(display, current, root, parent)) return 0;
        if (parent == root || parent == 0) return current;
        current = parent;
    }
    return 0;
}

void makeTransientFor(Display* display, unsigned long window, unsigned long topLevel) {
    if (topLevel != 0) XSetTransientForHint(display, window, topLevel);
}

void bringForward(Display* display, unsigned long window) {
    XRaiseWindow(display, window);
    if (viewable(display, window)) XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // the source: a direct user action
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

std::vector<unsigned long> windowsOfProcess(Display* display, pid_t pid) {
    std::vector<unsigned long> found;
    if (pid <= 0) return found;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    // A reparenting window manager puts each client window one level down, in its frame.
    for (Window top : childrenOf(display, DefaultRootWindow(display))) {
        if (!viewable(display, top)) continue;
        if (ownedBy(display, top, pidAtom, pid)) {
            found.push_back(top);
            continue;
        }
        for (Window inner : childrenOf(display, top))
            if (ownedBy(display, inner, pidAtom, pid) && viewable(display, inner)) found.push_back(inner);
    }
    return found;
}

} // namespace zorvane::x11
