#pragma once

// What the Linux binding follows while a dialog is open: a desktop tool running as a
// child process, or a window of our own. The same object serves both ways of
// following it: a loop that waits in step() when the host gives no run loop, or the
// host's run loop calling step(0) whenever the descriptor is readable or a timer
// fires.

#include <optional>

namespace zorvane {

class OpenDialog {
public:
    virtual ~OpenDialog() = default; // ends whatever is still open, without an answer
    OpenDialog() = default;
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;

    // Does the work that is due, waiting at most `waitMs` for more to arrive; true
    // once the dialog has ended and its answer is final.
    virtual bool step(int waitMs) = 0;
    // Readable when step() has something to do; -1 when only the timer tells.
    virtual int descriptor() const { return -1; }
    // Brings the dialog's window to the front with the keyboard focus: the user
    // clicked the view it belongs to.
    virtual void raise() {}
};

// A menu or message window of our own.
class OwnDialog : public OpenDialog {
public:
    // Once ended: the chosen menu id (0 for none) or the index of the button that
    // closed the box. Nullopt when the window could never be shown.
    virtual std::optional<int> answer() const = 0;
};

} // namespace zorvane
