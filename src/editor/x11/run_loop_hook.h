#pragma once

// One registration in the host's Linux run loop (IRunLoop): a timer, and a descriptor
// handler when there is a descriptor to watch, both calling `wake`. Destroying the
// hook unregisters both; the host may keep its reference to the handler object for
// longer, and calls that still arrive do nothing. Destroying the hook from inside
// `wake` is fine.

#include "pluginterfaces/gui/iplugview.h"

#include <functional>

namespace zorvane::x11 {

class RunLoopHandler;

class RunLoopHook {
public:
    RunLoopHook(Steinberg::Linux::IRunLoop& runLoop, int fd, unsigned timerMs, std::function<void()> wake);
    ~RunLoopHook();
    RunLoopHook(const RunLoopHook&) = delete;
    RunLoopHook& operator=(const RunLoopHook&) = delete;

    // False when the host refused the timer: nothing would ever wake us.
    bool registered() const { return timerRegistered_; }

private:
    Steinberg::Linux::IRunLoop& runLoop_;
    RunLoopHandler* handler_;
    bool timerRegistered_ = false;
    bool eventsRegistered_ = false;
};

} // namespace zorvane::x11
