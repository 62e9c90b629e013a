#pragma once

#include "host/host_object.h"
#include "pluginterfaces/gui/iplugview.h"

#include <cstdint>
#include <vector>

namespace zorvane::host {

// A Linux run loop for tests: it records registrations and runs nothing on its
// own. Time passes only through tick(); dispatchEvents() calls every event
// handler whose descriptor is readable (or all of them with `force`).
class ManualRunLoop final : public Steinberg::Linux::IRunLoop {
public:
    struct Timer {
        Steinberg::Linux::ITimerHandler* handler;
        Steinberg::Linux::TimerInterval intervalMs;
        std::uint64_t nextDueMs;
    };
    struct EventHandler {
        Steinberg::Linux::IEventHandler* handler;
        Steinberg::Linux::FileDescriptor fd;
    };

    const std::vector<Timer>& timers() const { return timers_; }
    const std::vector<EventHandler>& eventHandlers() const { return handlers_; }
    std::uint64_t nowMs() const { return nowMs_; }

    // Advances the clock by `ms` and fires each due timer once per elapsed
    // interval, in time order. Returns the number of onTimer calls made.
    int tick(std::uint64_t ms);
    // Calls onFDIsSet for handlers whose descriptor polls readable; with
    // `force`, for every handler. Returns the number of calls made.
    int dispatchEvents(bool force = false);

    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    ZORVANE_HOST_REFCOUNT_METHODS(ManualRunLoop, Steinberg::Linux::IRunLoop)

private:
    HostRefCount refs_;
    std::vector<Timer> timers_;
    std::vector<EventHandler> handlers_;
    std::uint64_t nowMs_ = 0;
};

} // namespace zorvane::host
