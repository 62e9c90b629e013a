#pragma once

// Xlib reports a failed request (a window the host destroyed under us, a bad parent
// id) to one process-wide handler, and the default one ends the process. While a trap
// lives, failures on the connections it watches are counted instead; failures on any
// other connection (the host's own) still go to the handler that was there before.

typedef struct _XDisplay Display;

namespace zorvane::x11 {

class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits until the server has handled every request sent so far and tells whether
    // all of them succeeded since the trap was set.
    bool sync();
    // The same without the round trip: only failures that have already arrived.
    bool failed() const;

private:
    Display* display_;
    unsigned long errorsAtStart_;
};

} // namespace zorvane::x11
