#include "editor/x11/x11_error_trap.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace zorvane::x11 {
namespace {

struct TrapRegistry {
    std::mutex mutex;
    XErrorHandler previous = nullptr;
    int depth = 0;
    // One entry per live trap (a display may be watched by nested traps).
    std::vector<Display*> watched;
    // Failures seen per watched display; kept while any trap watches it.
    std::vector<std::pair<Display*, unsigned long>> errors;
};

TrapRegistry& registry() {
    static TrapRegistry r;
    return r;
}

unsigned long& errorCountOf(TrapRegistry& r, Display* d) {
    for (auto& e : r.errors)
        if (e.first == d) return e.second;
    r.errors.emplace_back(d, 0);
    return r.errors.back().second;
}

int onXError(Display* display, XErrorEvent* event) {
    TrapRegistry& r = registry();
    XErrorHandler forward = nullptr;
    {
        std::lock_guard lock(r.mutex);
        if (std::find(r.watched.begin(), r.watched.end(), display) != r.watched.end()) {
            ++errorCountOf(r, display);
            return 0;
        }
        forward = r.previous;
    }
    return forward != nullptr ? forward(display, event) : 0;
}

} // namespace

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
    TrapRegistry& r = registry();
    bool install = false;
    {
        std::lock_guard lock(r.mutex);
        install = r.depth++ == 0;
        r.watched.push_back(display);
        errorsAtStart_ = errorCountOf(r, display);
    }
    // Xlib is called outside our lock: the handler takes it.
    if (install) {
        XErrorHandler previous = XSetErrorHandler(&onXError);
        std::lock_guard lock(r.mutex);
        r.previous = previous;
    }
}

ErrorTrap::~ErrorTrap() {
    TrapRegistry& r = registry();
    XErrorHandler restore = nullptr;
    bool uninstall = false;
    {
        std::lock_guard lock(r.mutex);
        r.watched.erase(std::find(r.watched.begin(), r.watched.end(), display_));
        if (std::find(r.watched.begin(), r.watched.end(), display_) == r.watched.end())
            std::erase_if(r.errors, [this](const auto& e) { return e.first == display_; });
        uninstall = --r.depth == 0;
        if (uninstall) {
            restore = r.previous;
            r.previous = nullptr;
        }
    }
    if (uninstall) XSetErrorHandler(restore);
}

bool ErrorTrap::sync() {
    XSync(display_, False);
    return !failed();
}

bool ErrorTrap::failed() const {
    TrapRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    return errorCountOf(r, display_) != errorsAtStart_;
}

} // namespace zorvane::x11
