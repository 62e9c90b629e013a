#include "editor/x11/x11_message_box.h"

#include "editor/cairo/cairo_canvas.h"
#include "editor/painter.h"
#include "editor/x11/x11_backbuffer.h"
#include "editor/x11/x11_error_trap.h"
#include "editor/x11/x11_owner.h"
#include "editor/x11/x11_stacking.h"
#include "editor/x11/x11_text_metrics.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include <poll.h>

namespace zorvane::x11 {
namespace {

// Design pixels.
constexpr float kWidth = 420.0f;
constexpr float kMargin = 18.0f;
constexpr float kTitleHeight = 32.0f;
constexpr float kTextSize = 12.0f;
constexpr float kTitleSize = 12.0f;
constexpr float kLineHeight = 18.0f;
constexpr float kButtonWidth = 88.0f;
constexpr float kButtonHeight = 28.0f;
constexpr float kButtonGap = 10.0f;
constexpr auto kMapTimeout = std::chrono::seconds(2);

constexpr long kBoxEvents =
    ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;

void setUtf8Property(Display* display, Window window, const char* name, std::string_view value) {
    XChangeProperty(display, window, XInternAtom(display, name, False), XInternAtom(display, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(value.data()),
                    static_cast<int>(value.size()));
}

void setAtomProperty(Display* display, Window window, const char* name, const char* value) {
    Atom atom = XInternAtom(display, value, False);
    XChangeProperty(display, window, XInternAtom(display, name, False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&atom), 1);
}

class MessageSession {
public:
    MessageSession(Display* display, const OwnerWindow* owner, const MessageBoxContent& content)
        : display_(display), scale_(owner != nullptr ? owner->scale : 1.0), title_(content.title),
          buttons_(content.buttons.empty() ? std::vector<std::string>{"OK"} : content.buttons),
          geometry_(messageBoxGeometry(content.text, buttons_.size())),
          focused_(static_cast<int>(std::min(content.focusedButton, buttons_.size() - 1))) {
        const int screen = DefaultScreen(display_);
        const Window root = RootWindow(display_, screen);
        width_ = device(geometry_.width);
        height_ = device(geometry_.height);

        // Centred on the editor when there is one, on the screen otherwise; always
        // inside the screen.
        int cx = DisplayWidth(display_, screen) / 2;
        int cy = DisplayHeight(display_, screen) / 2;
        Window transientFor = 0;
        if (owner != nullptr) {
            ErrorTrap trap(display_);
            XWindowAttributes attributes{};
            int ox = 0;
            int oy = 0;
            Window child = 0;
            if (XGetWindowAttributes(display_, owner->window, &attributes) != 0 &&
                XTranslateCoordinates(display_, owner->window, root, 0, 0, &ox, &oy, &child) != 0 && trap.sync()) {
                cx = ox + attributes.width / 2;
                cy = oy + attributes.height / 2;
                transientFor = hostTopLevel(display_, owner->window);
            }
            if (!trap.sync()) transientFor = 0;
        }
        const int x = std::clamp(cx - width_ / 2, 0, std::max(0, DisplayWidth(display_, screen) - width_));
        const int y = std::clamp(cy - height_ / 2, 0, std::max(0, DisplayHeight(display_, screen) - height_));

        XSetWindowAttributes attributes{};
        attributes.background_pixmap = None;
        attributes.border_pixel = 0;
        attributes.event_mask = kBoxEvents;
        window_ = XCreateWindow(display_, root, x, y, static_cast<unsigned>(width_), static_cast<unsigned>(height_), 0,
                                CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWBorderPixel | CWEventMask,
                                &attributes);

        XStoreName(display_, window_, title_.c_str()); // Latin-1 for old window managers
        setUtf8Property(display_, window_, "_NET_WM_NAME", title_);
        setAtomProperty(display_, window_, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");
        setAtomProperty(display_, window_, "_NET_WM_STATE", "_NET_WM_STATE_MODAL");
        makeTransientFor(display_, window_, transientFor);
        deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(display_, window_, &deleteWindow_, 1);
        XSizeHints* hints = XAllocSizeHints();
        if (hints != nullptr) {
            hints->flags = PPosition | PMinSize | PMaxSize;
            hints->x = x;
            hints->y = y;
            hints->min_width = hints->max_width = width_;
            hints->min_height = hints->max_height = height_;
            XSetWMNormalHints(display_, window_, hints);
            XFree(hints);
        }
        buffer_ = std::make_unique<Backbuffer>(display_, window_, DefaultVisual(display_, screen));
        XMapRaised(display_, window_);
        XFlush(display_);
    }

    ~MessageSession() {
        buffer_.reset();
        XDestroyWindow(display_, window_);
        XSync(display_, False);
    }
    MessageSession(const MessageSession&) = delete;
    MessageSession& operator=(const MessageSession&) = delete;

    bool done() const { return result_.has_value(); }
    bool mapped() const { return mapped_; }
    // Also before the map has been seen: the stacking holds, and the focus follows
    // at the map.
    void raise() { bringForward(display_, window_); }
    int result() const { return result_.value_or(static_cast<int>(buttons_.size()) - 1); }

    void handle(XEvent& event) {
        switch (event.type) {
        case MapNotify:
            if (event.xmap.window == window_) {
                mapped_ = true;
                dirty_ = true;
                // Keys reach the dialog even without a window manager to give focus.
                ErrorTrap trap(display_);
                XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
                trap.sync();
            }
            break;
        case Expose: dirty_ = true; break;
        case MotionNotify: setHover(buttonAt(event.xmotion.x, event.xmotion.y)); break;
        case ButtonPress:
            if (event.xbutton.button == Button1) pressed_ = buttonAt(event.xbutton.x, event.xbutton.y);
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1) {
                if (pressed_ >= 0 && buttonAt(event.xbutton.x, event.xbutton.y) == pressed_) result_ = pressed_;
                pressed_ = -1;
            }
            break;
        case KeyPress: onKey(XLookupKeysym(&event.xkey, 0)); break;
        case ClientMessage:
            if (event.xclient.format == 32 && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_)
                result_ = cancelButton();
            break;
        default: break;
        }
    }

    void paint() {
        if (!dirty_ || !mapped_) return;
        dirty_ = false;
        const double s = scale_;
        buffer_->paint(width_, height_, [&](cairo_t* cr) {
            CairoCanvas canvas(cr, kDesignWidth * s, kDesignHeight * s);
            const float w = geometry_.width;
            const float h = geometry_.height;
            canvas.fillRect(0, 0, w, h, kColorBackground);
            canvas.fillRect(0, 0, w, kTitleHeight, kColorPanel);
            canvas.fillRect(0, kTitleHeight - 2.0f, w, 2.0f, kColorOrange);
            canvas.drawText(title_, kMargin, 0, w - 2 * kMargin, kTitleHeight - 2.0f, {kTitleSize, kColorText, true});
            float y = kTitleHeight + kMargin;
            for (const std::string& line : geometry_.lines) {
                canvas.drawText(line, kMargin, y, w - 2 * kMargin, kLineHeight, {kTextSize, kColorText});
                y += kLineHeight;
            }
            for (std::size_t i = 0; i < buttons_.size(); ++i) {
                const Rect& b = geometry_.buttons[i];
                const int index = static_cast<int>(i);
                canvas.fillRect(b.x, b.y, b.width, b.height, index == hover_ ? kColorSelected : kColorButtonFace);
                // The keyboard focus: the button Enter would press.
                const Pen edge{index == focused_ ? kColorOrange : kColorLine, index == focused_ ? 2.0f : 1.0f};
                canvas.drawLine(edge, b.x, b.y, b.x + b.width, b.y);
                canvas.drawLine(edge, b.x + b.width, b.y, b.x + b.width, b.y + b.height);
                canvas.drawLine(edge, b.x + b.width, b.y + b.height, b.x, b.y + b.height);
                canvas.drawLine(edge, b.x, b.y + b.height, b.x, b.y);
                canvas.drawText(buttons_[i], b.x, b.y, b.width, b.height, {kTextSize, kColorText, true, true});
            }
            const Pen frame{kColorLine, 1.0f};
            canvas.drawLine(frame, 0.5f, h - 0.5f, w - 0.5f, h - 0.5f);
        });
    }

private:
    int device(float design) const { return std::max(1, static_cast<int>(std::lround(design * scale_))); }
    int cancelButton() const { return static_cast<int>(buttons_.size()) - 1; }

    // The button under a point of the window, -1 for none.
    int buttonAt(int x, int y) const {
        const float px = static_cast<float>(x / scale_);
        const float py = static_cast<float>(y / scale_);
        for (std::size_t i = 0; i < geometry_.buttons.size(); ++i) {
            const Rect& b = geometry_.buttons[i];
            if (px >= b.x && px <= b.x + b.width && py >= b.y && py <= b.y + b.height) return static_cast<int>(i);
        }
        return -1;
    }

    void onKey(KeySym sym) {
        const int count = static_cast<int>(buttons_.size());
        switch (sym) {
        case XK_Return:
        case XK_KP_Enter:
        case XK_space: result_ = focused_; break;
        case XK_Escape: result_ = cancelButton(); break;
        case XK_Tab:
        case XK_Right: moveFocus(1, count); break;
        case XK_ISO_Left_Tab:
        case XK_Left: moveFocus(count - 1, count); break;
        default: break;
        }
    }

    void moveFocus(int by, int count) {
        focused_ = (focused_ + by) % count;
        dirty_ = true;
    }

    void setHover(int button) {
        if (button == hover_) return;
        hover_ = button;
        dirty_ = true;
    }

    Display* display_;
    double scale_;
    std::string title_;
    std::vector<std::string> buttons_;
    MessageBoxGeometry geometry_;
    int focused_;
    Window window_ = 0;
    Atom deleteWindow_ = 0;
    std::unique_ptr<Backbuffer> buffer_;
    int width_ = 1;
    int height_ = 1;
    bool mapped_ = false;
    bool dirty_ = true;
    int hover_ = -1;
    int pressed_ = -1;
    std::optional<int> result_;
};

// The dialog on its connection, from its opening to its answer.
class X11MessageBox final : public OwnDialog {
public:
    X11MessageBox(Display* display, const OwnerWindow* owner, const MessageBoxContent& content)
        : display_(display), mapDeadline_(std::chrono::steady_clock::now() + kMapTimeout) {
        ErrorTrap trap(display_);
        session_ = std::make_unique<MessageSession>(display_, owner, content);
    }
    ~X11MessageBox() override { close(); }

    bool step(int waitMs) override {
        if (display_ == nullptr) return true;
        bool ended = false;
        {
            ErrorTrap trap(display_);
            while (!session_->done() && XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                session_->handle(event);
            }
            if (session_->done()) {
                answer_ = session_->result();
                ended = true;
            } else if (!session_->mapped() && std::chrono::steady_clock::now() > mapDeadline_) {
                ended = true; // never shown, no answer: the caller may find another way to ask
            } else {
                session_->paint();
                XFlush(display_);
            }
        }
        if (ended) {
            close();
            return true;
        }
        if (waitMs > 0) {
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&p, 1, session_->mapped() ? waitMs : std::min(waitMs, 20));
        }
        return false;
    }
    int descriptor() const override { return display_ != nullptr ? ConnectionNumber(display_) : -1; }
    std::optional<int> answer() const override { return answer_; }
    void raise() override {
        if (display_ == nullptr) return;
        ErrorTrap trap(display_);
        session_->raise();
        trap.sync();
    }

private:
    void close() {
        if (display_ == nullptr) return;
        {
            ErrorTrap trap(display_);
            session_.reset();
        }
        XCloseDisplay(display_);
        display_ = nullptr;
    }

    Display* display_;
    std::chrono::steady_clock::time_point mapDeadline_;
    std::unique_ptr<MessageSession> session_;
    std::optional<int> answer_;
};

} // namespace

MessageBoxGeometry messageBoxGeometry(std::string_view text, std::size_t buttonCount) {
    MessageBoxGeometry g{};
    g.width = kWidth;
    g.lines = wrapText(text, kTextSize, kWidth - 2 * kMargin);
    const float textBottom = kTitleHeight + kMargin + kLineHeight * static_cast<float>(g.lines.size());
    // Right-aligned, in the order given.
    const std::size_t count = std::max<std::size_t>(1, buttonCount);
    float x = kWidth - kMargin - static_cast<float>(count) * kButtonWidth - static_cast<float>(count - 1) * kButtonGap;
    for (std::size_t i = 0; i < count; ++i) {
        g.buttons.push_back({x, textBottom + kMargin, kButtonWidth, kButtonHeight});
        x += kButtonWidth + kButtonGap;
    }
    g.height = textBottom + kMargin + kButtonHeight + kMargin;
    return g;
}

std::unique_ptr<OwnDialog> openMessageBox(const MessageBoxContent& content, const OwnerWindow* owner) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    try {
        return std::make_unique<X11MessageBox>(display, owner, content);
    } catch (...) {
        XCloseDisplay(display);
        return nullptr;
    }
}

std::optional<int> runMessageBox(const MessageBoxContent& content) {
    const OwnerWindow* owner = currentOwner();
    std::optional<int> answer;
    try {
        std::unique_ptr<OwnDialog> box = openMessageBox(content, owner);
        if (!box) return std::nullopt;
        while (!box->step(250)) {
        }
        answer = box->answer();
    } catch (...) {
        answer.reset();
    }
    if (owner != nullptr) discardOwnerInput(*owner);
    return answer;
}

bool showMessageBox(std::string_view title, std::string_view text) {
    return runMessageBox({std::string(title), std::string(text), {"OK"}, 0}).has_value();
}

} // namespace zorvane::x11
