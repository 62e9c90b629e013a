#include "editor/x11/x11_popup_menu.h"

#include "editor/cairo/cairo_canvas.h"
#include "editor/control_specs.h"
#include "editor/painter.h"
#include "editor/x11/x11_backbuffer.h"
#include "editor/x11/x11_error_trap.h"
#include "editor/x11/x11_owner.h"
#include "editor/x11/x11_stacking.h"
#include "editor/x11/x11_text_metrics.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include <poll.h>

namespace zorvane::x11 {
namespace {

// Design pixels.
constexpr float kPadding = 4.0f;
constexpr float kRowHeight = 24.0f;
constexpr float kSeparatorHeight = 9.0f;
constexpr float kCheckColumn = 26.0f;
constexpr float kArrowColumn = 24.0f;
constexpr float kMinWidth = 140.0f;
constexpr float kTextSize = 12.0f;
constexpr Argb kColorGreyed = 0xff5c6a6f;

// How long we try to take the pointer: another client may hold it for a moment.
constexpr int kGrabAttempts = 100;
constexpr auto kGrabRetry = std::chrono::milliseconds(5);
constexpr auto kMapTimeout = std::chrono::seconds(2);

constexpr long kMenuEvents =
    ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;

bool selectable(const MenuItem& item) { return !item.separator && !item.greyed; }

struct Level {
    const std::vector<MenuItem>* items = nullptr;
    MenuGeometry geometry;
    Window window = 0;
    std::unique_ptr<Backbuffer> buffer;
    int x = 0; // root position and size, device pixels
    int y = 0;
    int width = 1;
    int height = 1;
    float offset = 0.0f; // scrolled away at the top, design pixels
    int highlighted = -1;
    int parentRow = -1; // the row of the main menu that opened this submenu
    bool dirty = true;
};

class PopupSession {
public:
    // `transientFor`: the host's window the menu belongs to, 0 for none.
    PopupSession(Display* display, double scale, Window transientFor)
        : display_(display), scale_(scale), transientFor_(transientFor) {
        screen_ = DefaultScreen(display_);
        root_ = RootWindow(display_, screen_);
        screenWidth_ = DisplayWidth(display_, screen_);
        screenHeight_ = DisplayHeight(display_, screen_);
    }
    ~PopupSession() {
        XUngrabPointer(display_, CurrentTime);
        XUngrabKeyboard(display_, CurrentTime);
        while (!levels_.empty())
            closeLevel();
        XSync(display_, False);
    }
    PopupSession(const PopupSession&) = delete;
    PopupSession& operator=(const PopupSession&) = delete;

    // Shows the menu and takes the pointer; false when either fails (nothing stays
    // open then).
    bool open(const std::vector<MenuItem>& items, int anchorX, int anchorY) {
        openLevel(items, anchorX, anchorY, -1, anchorY);
        return waitForMap(levels_[0].window) && grabInput();
    }

    bool done() const { return done_; }
    int result() const { return result_; }

    // Handles what has arrived and paints; true once an item was chosen or the menu
    // dismissed.
    bool serve() {
        while (!done_ && XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            handle(event);
        }
        if (done_) return true;
        for (Level& level : levels_)
            paint(level);
        XFlush(display_);
        return false;
    }

private:
    int device(float design) const { return static_cast<int>(std::lround(design * scale_)); }

    // Opens a menu window with its top left corner near (x, y); `flipY` is where it
    // ends when it has to open upwards instead.
    void openLevel(const std::vector<MenuItem>& items, int x, int y, int parentRow, int flipY) {
        Level level;
        level.items = &items;
        level.geometry = menuGeometry(items);
        level.parentRow = parentRow;
        level.width = std::max(1, device(level.geometry.width));
        level.height = std::max(1, std::min(device(level.geometry.height), screenHeight_));
        if (parentRow >= 0 && x + level.width > screenWidth_) {
            // No room on the right: the submenu opens to the left of the main menu.
            x = levels_[0].x - level.width + device(2.0f);
        }
        level.x = std::clamp(x, 0, std::max(0, screenWidth_ - level.width));
        if (y + level.height > screenHeight_)
            y = flipY - level.height >= 0 ? flipY - level.height : screenHeight_ - level.height;
        level.y = std::max(0, y);

        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.save_under = True;
        attributes.background_pixmap = None;
        attributes.border_pixel = 0;
        attributes.event_mask = kMenuEvents;
        level.window =
            XCreateWindow(display_, root_, level.x, level.y, static_cast<unsigned>(level.width),
                          static_cast<unsigned>(level.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWOverrideRedirect | CWSaveUnder | CWBackPixmap | CWBorderPixel | CWEventMask, &attributes);
        makeTransientFor(display_, level.window, transientFor_);
        level.buffer = std::make_unique<Backbuffer>(display_, level.window, DefaultVisual(display_, screen_));
        XMapRaised(display_, level.window);
        levels_.push_back(std::move(level));
    }

    void closeLevel() {
        Level& level = levels_.back();
        level.buffer.reset();
        XDestroyWindow(display_, level.window);
        levels_.pop_back();
        if (!levels_.empty()) levels_.back().dirty = true;
    }

    bool waitForMap(Window window) {
        const auto deadline = std::chrono::steady_clock::now() + kMapTimeout;
        while (std::chrono::steady_clock::now() < deadline) {
            XEvent event;
            while (XPending(display_) > 0) {
                XNextEvent(display_, &event);
                if (event.type == MapNotify && event.xmap.window == window) return true;
                handle(event);
            }
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&p, 1, 20);
        }
        return false;
    }

    // Without the pointer a press elsewhere could never close the menu, so no grab
    // means no menu. The keyboard is welcome but not required.
    bool grabInput() {
        const Window w = levels_[0].window;
        constexpr unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
        bool pointer = false;
        for (int i = 0; i < kGrabAttempts && !pointer; ++i) {
            pointer = XGrabPointer(display_, w, True, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) ==
                      GrabSuccess;
            if (!pointer) std::this_thread::sleep_for(kGrabRetry);
        }
        if (!pointer) return false;
        for (int i = 0; i < 10; ++i) {
            if (XGrabKeyboard(display_, w, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess) break;
            std::this_thread::sleep_for(kGrabRetry);
        }
        return true;
    }

    // The level and row under a root point; row -1 on padding or a level's edge.
    struct Hit {
        int level = -1;
        int row = -1;
    };
    Hit hitTest(int rootX, int rootY) const {
        for (int l = static_cast<int>(levels_.size()) - 1; l >= 0; --l) {
            const Level& level = levels_[static_cast<std::size_t>(l)];
            if (rootX < level.x || rootX >= level.x + level.width || rootY < level.y || rootY >= level.y + level.height)
                continue;
            const float y = static_cast<float>(rootY - level.y) / static_cast<float>(scale_) + level.offset;
            const auto& rows = level.geometry.rows;
            for (std::size_t r = 0; r < rows.size(); ++r)
                if (y >= rows[r].top && y < rows[r].top + rows[r].height) return {l, static_cast<int>(r)};
            return {l, -1};
        }
        return {};
    }

    const MenuItem& itemAt(int level, int row) const {
        return (*levels_[static_cast<std::size_t>(level)].items)[static_cast<std::size_t>(row)];
    }

    void setHighlight(int level, int row) {
        Level& l = levels_[static_cast<std::size_t>(level)];
        if (l.highlighted != row) {
            l.highlighted = row;
            l.dirty = true;
        }
    }

    void openSubmenu(int row) {
        while (levels_.size() > 1)
            closeLevel();
        const Level& main = levels_[0];
        const auto& rowGeometry = main.geometry.rows[static_cast<std::size_t>(row)];
        const int y = main.y + device(rowGeometry.top - main.offset - kPadding);
        const int flipY = main.y + device(rowGeometry.top - main.offset + rowGeometry.height + kPadding);
        openLevel(itemAt(0, row).submenu, main.x + main.width - device(2.0f), y, row, flipY);
        setHighlight(0, row);
    }

    void choose(int level, int row) {
        const MenuItem& item = itemAt(level, row);
        if (!selectable(item)) return;
        if (!item.submenu.empty()) {
            if (level == 0) {
                openSubmenu(row);
                moveHighlight(1, +1);
            }
            return;
        }
        result_ = item.id;
        done_ = true;
    }

    void cancel() {
        result_ = 0;
        done_ = true;
    }

    // The level the keyboard works on: the submenu once it has a highlighted row.
    int keyboardLevel() const { return levels_.size() > 1 && levels_[1].highlighted >= 0 ? 1 : 0; }

    void moveHighlight(int level, int direction) {
        Level& l = levels_[static_cast<std::size_t>(level)];
        const int count = static_cast<int>(l.items->size());
        int row = l.highlighted;
        for (int step = 0; step < count; ++step) {
            row = row < 0 ? (direction > 0 ? 0 : count - 1) : (row + direction + count) % count;
            if (selectable((*l.items)[static_cast<std::size_t>(row)])) {
                setHighlight(level, row);
                scrollIntoView(l, row);
                return;
            }
        }
    }

    void scrollIntoView(Level& l, int row) {
        const MenuRow& r = l.geometry.rows[static_cast<std::size_t>(row)];
        const float visible = static_cast<float>(l.height) / static_cast<float>(scale_);
        if (r.top - kPadding < l.offset) l.offset = std::max(0.0f, r.top - kPadding);
        if (r.top + r.height + kPadding > l.offset + visible) l.offset = r.top + r.height + kPadding - visible;
        l.dirty = true;
    }

    void scroll(Level& l, float by) {
        const float visible = static_cast<float>(l.height) / static_cast<float>(scale_);
        const float limit = std::max(0.0f, l.geometry.height - visible);
        l.offset = std::clamp(l.offset + by, 0.0f, limit);
        l.dirty = true;
    }

    void onMotion(int rootX, int rootY) {
        armed_ = true;
        const Hit hit = hitTest(rootX, rootY);
        if (hit.level < 0) {
            // Off the menus: only a row that holds its submenu open stays lit.
            const int last = static_cast<int>(levels_.size()) - 1;
            if (last > 0)
                setHighlight(last, -1);
            else
                setHighlight(0, -1);
            return;
        }
        const bool onRow = hit.row >= 0 && !itemAt(hit.level, hit.row).separator;
        setHighlight(hit.level, onRow ? hit.row : -1);
        if (hit.level == 0 && onRow) {
            const MenuItem& item = itemAt(0, hit.row);
            const bool open = levels_.size() > 1 && levels_[1].parentRow == hit.row;
            if (!item.submenu.empty() && !item.greyed && !open)
                openSubmenu(hit.row);
            else if (item.submenu.empty() && levels_.size() > 1)
                closeLevel();
        }
    }

    void onKey(XKeyEvent& key) {
        const KeySym sym = XLookupKeysym(&key, 0);
        const int level = keyboardLevel();
        switch (sym) {
        case XK_Escape:
            if (levels_.size() > 1)
                closeLevel();
            else
                cancel();
            break;
        case XK_Up: moveHighlight(level, -1); break;
        case XK_Down: moveHighlight(level, +1); break;
        case XK_Right: {
            const int row = levels_[0].highlighted;
            if (level == 0 && row >= 0 && !itemAt(0, row).submenu.empty() && !itemAt(0, row).greyed) {
                openSubmenu(row);
                moveHighlight(1, +1);
            }
            break;
        }
        case XK_Left:
            if (levels_.size() > 1) closeLevel();
            break;
        case XK_Return:
        case XK_KP_Enter:
        case XK_space: {
            const int row = levels_[static_cast<std::size_t>(level)].highlighted;
            if (row >= 0) choose(level, row);
            break;
        }
        default: break;
        }
    }

    void handle(XEvent& event) {
        switch (event.type) {
        case Expose:
            for (Level& level : levels_)
                if (level.window == event.xexpose.window) level.dirty = true;
            break;
        case MotionNotify: onMotion(event.xmotion.x_root, event.xmotion.y_root); break;
        case ButtonPress: {
            const Hit hit = hitTest(event.xbutton.x_root, event.xbutton.y_root);
            if (hit.level < 0) {
                cancel();
                break;
            }
            Level& level = levels_[static_cast<std::size_t>(hit.level)];
            if (event.xbutton.button == Button4) {
                scroll(level, -kRowHeight);
            } else if (event.xbutton.button == Button5) {
                scroll(level, kRowHeight);
            } else {
                armed_ = true;
                if (hit.row >= 0 && hit.level == 0 && !itemAt(0, hit.row).submenu.empty()) choose(0, hit.row);
            }
            break;
        }
        case ButtonRelease: {
            if (!armed_ || event.xbutton.button > Button3) break;
            const Hit hit = hitTest(event.xbutton.x_root, event.xbutton.y_root);
            if (hit.level >= 0 && hit.row >= 0 && itemAt(hit.level, hit.row).submenu.empty())
                choose(hit.level, hit.row);
            break;
        }
        case KeyPress: onKey(event.xkey); break;
        default: break;
        }
    }

    void paint(Level& level) {
        if (!level.dirty) return;
        level.dirty = false;
        const double s = scale_;
        level.buffer->paint(level.width, level.height, [&](cairo_t* cr) {
            // The canvas maps the design surface onto the device at the editor's scale;
            // the menu is the top left part of it.
            CairoCanvas canvas(cr, kDesignWidth * s, kDesignHeight * s);
            const float w = static_cast<float>(level.width / s);
            const float h = static_cast<float>(level.height / s);
            canvas.fillRect(0, 0, w, h, kColorPanel);
            const auto& items = *level.items;
            for (std::size_t r = 0; r < items.size(); ++r) {
                const MenuItem& item = items[r];
                const MenuRow& row = level.geometry.rows[r];
                const float top = row.top - level.offset;
                if (top + row.height < 0.0f || top > h) continue;
                if (item.separator) {
                    canvas.fillRect(8.0f, top + row.height / 2.0f, w - 16.0f, 1.0f, kColorLine);
                    continue;
                }
                const bool lit = static_cast<int>(r) == level.highlighted && !item.greyed;
                if (lit) canvas.fillRect(1.0f, top, w - 2.0f, row.height, kColorSelected);
                const Argb text = item.greyed ? kColorGreyed : kColorText;
                if (item.checked) {
                    const Point tick[] = {{8.0f, top + 12.0f}, {12.0f, top + 16.0f}, {19.0f, top + 8.0f}};
                    canvas.drawPolyline({item.greyed ? kColorGreyed : kColorGreen, 2.0f}, tick);
                }
                canvas.drawText(item.text, kCheckColumn, top, w - kCheckColumn - kArrowColumn, row.height,
                                {kTextSize, text});
                if (!item.submenu.empty()) {
                    const float cx = w - kArrowColumn / 2.0f;
                    const float cy = top + row.height / 2.0f;
                    const Point arrow[] = {{cx - 3.0f, cy - 5.0f}, {cx + 3.0f, cy}, {cx - 3.0f, cy + 5.0f}};
                    canvas.fillPolygon(arrow, item.greyed ? kColorGreyed : kColorTextDim);
                }
            }
            const Pen border{kColorLine, 1.0f};
            canvas.drawLine(border, 0.5f, 0.5f, w - 0.5f, 0.5f);
            canvas.drawLine(border, w - 0.5f, 0.5f, w - 0.5f, h - 0.5f);
            canvas.drawLine(border, w - 0.5f, h - 0.5f, 0.5f, h - 0.5f);
            canvas.drawLine(border, 0.5f, h - 0.5f, 0.5f, 0.5f);
        });
    }

    Display* display_;
    double scale_;
    Window transientFor_;
    int screen_ = 0;
    Window root_ = 0;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    std::vector<Level> levels_;
    int result_ = 0;
    bool done_ = false;
    // A release only chooses after the pointer moved or pressed inside the menu, so
    // the release of the press that opened it chooses nothing.
    bool armed_ = false;
};

// A menu on its connection, from its opening to its answer. The items are its own
// copy: the caller's may be gone before the menu closes.
class X11PopupMenu final : public OwnDialog {
public:
    X11PopupMenu(Display* display, const std::vector<MenuItem>& items, ClientPoint anchor, const OwnerWindow* owner)
        : display_(display), items_(items) {
        ErrorTrap trap(display_);
        const Window root = DefaultRootWindow(display_);
        int x = 0;
        int y = 0;
        Window child = 0;
        const bool placed =
            owner != nullptr &&
            XTranslateCoordinates(display_, owner->window, root, anchor.x, anchor.y, &x, &y, &child) != 0 &&
            trap.sync();
        Window host = 0;
        if (placed) {
            host = hostTopLevel(display_, owner->window);
            if (!trap.sync()) host = 0;
        }
        if (!placed) {
            Window rootReturn = 0;
            int wx = 0;
            int wy = 0;
            unsigned mask = 0;
            XQueryPointer(display_, root, &rootReturn, &child, &x, &y, &wx, &wy, &mask);
        }
        if (items_.empty()) {
            answer_ = 0;
            return;
        }
        // The press that opened the menu still holds the pointer for the owner.
        if (owner != nullptr) releaseOwnerPointer(*owner);
        session_ = std::make_unique<PopupSession>(display_, owner != nullptr ? owner->scale : 1.0, host);
        if (!session_->open(items_, x, y)) answer_ = 0;
    }
    ~X11PopupMenu() override { close(); }

    bool step(int waitMs) override {
        if (answer_) {
            close();
            return true;
        }
        bool ended;
        {
            ErrorTrap trap(display_);
            ended = session_->serve();
        }
        if (ended) {
            answer_ = session_->result();
            close();
            return true;
        }
        if (waitMs > 0) {
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&p, 1, waitMs);
        }
        return false;
    }
    int descriptor() const override { return display_ != nullptr ? ConnectionNumber(display_) : -1; }
    std::optional<int> answer() const override { return answer_; }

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
    const std::vector<MenuItem> items_;
    std::unique_ptr<PopupSession> session_;
    std::optional<int> answer_;
};

} // namespace

MenuGeometry menuGeometry(const std::vector<MenuItem>& items) {
    MenuGeometry g{kMinWidth, 0.0f, {}};
    float y = kPadding;
    float widest = 0.0f;
    for (const MenuItem& item : items) {
        const float height = item.separator ? kSeparatorHeight : kRowHeight;
        g.rows.push_back({y, height});
        y += height;
        if (!item.separator) widest = std::max(widest, static_cast<float>(textWidth(item.text, kTextSize)));
    }
    g.height = y + kPadding;
    g.width = std::max(kMinWidth, std::ceil(kCheckColumn + widest + 8.0f + kArrowColumn));
    return g;
}

std::unique_ptr<OwnDialog> openPopupMenu(const std::vector<MenuItem>& items, ClientPoint anchor,
                                         const OwnerWindow* owner) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    try {
        return std::make_unique<X11PopupMenu>(display, items, anchor, owner);
    } catch (...) {
        XCloseDisplay(display);
        return nullptr;
    }
}

std::optional<int> runPopupMenu(const std::vector<MenuItem>& items, ClientPoint anchor) {
    const OwnerWindow* owner = currentOwner();
    std::optional<int> result;
    try {
        std::unique_ptr<OwnDialog> menu = openPopupMenu(items, anchor, owner);
        if (!menu) return std::nullopt;
        while (!menu->step(250)) {
        }
        result = menu->answer().value_or(0);
    } catch (...) {
        result = 0;
    }
    if (owner != nullptr) discardOwnerInput(*owner);
    return result;
}

} // namespace zorvane::x11
