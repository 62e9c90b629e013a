#include "host/run_loop.h"

#include <algorithm>
#include <poll.h>

namespace zorvane::host {

using namespace Steinberg;

tresult PLUGIN_API ManualRunLoop::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) {
    if (!handler) return kInvalidArgument;
    for (const EventHandler& h : handlers_)
        if (h.handler == handler && h.fd == fd) return kResultFalse;
    handler->addRef();
    handlers_.push_back({handler, fd});
    return kResultOk;
}

tresult PLUGIN_API ManualRunLoop::unregisterEventHandler(Linux::IEventHandler* handler) {
    bool found = false;
    for (auto it = handlers_.begin(); it != handlers_.end();) {
        if (it->handler == handler) {
            it->handler->release();
            it = handlers_.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    return found ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API ManualRunLoop::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) {
    if (!handler || milliseconds == 0) return kInvalidArgument;
    handler->addRef();
    timers_.push_back({handler, milliseconds, nowMs_ + milliseconds});
    return kResultOk;
}

tresult PLUGIN_API ManualRunLoop::unregisterTimer(Linux::ITimerHandler* handler) {
    bool found = false;
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->handler == handler) {
            it->handler->release();
            it = timers_.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    return found ? kResultOk : kInvalidArgument;
}

int ManualRunLoop::tick(std::uint64_t ms) {
    const std::uint64_t end = nowMs_ + ms;
    int calls = 0;
    for (;;) {
        // The earliest due timer fires next; a handler may (un)register timers
        // while it runs, so the list is searched again after every call.
        auto due = std::min_element(timers_.begin(), timers_.end(),
                                    [](const Timer& a, const Timer& b) { return a.nextDueMs < b.nextDueMs; });
        if (due == timers_.end() || due->nextDueMs > end) break;
        nowMs_ = due->nextDueMs;
        due->nextDueMs += due->intervalMs;
        Linux::ITimerHandler* handler = due->handler;
        handler->addRef();
        handler->onTimer();
        handler->release();
        ++calls;
    }
    nowMs_ = end;
    return calls;
}

int ManualRunLoop::dispatchEvents(bool force) {
    int calls = 0;
    // Copy: a handler may unregister itself while it runs.
    std::vector<EventHandler> snapshot = handlers_;
    for (const EventHandler& h : snapshot) {
        bool ready = force;
        if (!ready) {
            pollfd p{h.fd, POLLIN, 0};
            ready = ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
        }
        if (!ready) continue;
        bool stillRegistered = std::any_of(handlers_.begin(), handlers_.end(), [&](const EventHandler& e) {
            return e.handler == h.handler && e.fd == h.fd;
        });
        if (!stillRegistered) continue;
        h.handler->onFDIsSet(h.fd);
        ++calls;
    }
    return calls;
}

} // namespace zorvane::host
