// Needs the X11 shell and an X server of its own (Xvfb).

#include "editor/painter.h"
#include "editor/platform_ui.h"
#include "editor/x11/x11_owner.h"
#include "editor/x11/x11_popup_menu.h"
#include "support/fake_tools.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

// Last: Xlib defines macros that clash with the names above.
#include "support/x11_fixture.h"

#include <X11/keysym.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zorvane {
namespace {

using test::XClient;

MenuItem greyedCommand(int id, std::string text) {
    MenuItem item = MenuItem::command(id, std::move(text));
    item.greyed = true;
    return item;
}

// Rows: 0 One, 1 Two (checked), 2 Greyed (id 7), 3 separator, 4 More > {Ten, Eleven}, 5 Three.
std::vector<MenuItem> sampleMenu() {
    return {MenuItem::command(1, "One"),
            MenuItem::command(2, "Two", true),
            greyedCommand(7, "Greyed"),
            MenuItem::divider(),
            MenuItem::popup("More", {MenuItem::command(10, "Ten"), MenuItem::command(11, "Eleven", true)}),
            MenuItem::command(3, "Three")};
}

// A menu opened from a host window, with a second user at the mouse and keyboard:
// the menu is modal, so this thread sits in it while the other one acts.
class X11PopupMenuTest : public test::X11ServerTest {
protected:
    using Script = std::function<void(XClient& hand, Window menu)>;

    void SetUp() override {
        X11ServerTest::SetUp();
        if (HasFatalFailure()) return;
        parent = client->createTopLevel(700, 600);
    }

    std::optional<int> run(const std::vector<MenuItem>& items, const Script& script, double scale = 1.0,
                           ClientPoint anchor = {50, 60}) {
        std::string error;
        // The second user's connection is opened and closed on this thread: Xlib's
        // extension bookkeeping is not safe against two threads closing displays.
        XClient hand;
        std::thread user([&] {
            if (!XClient::waitUntil([&] { return hand.popups().size() == 1 && hand.keyboardGrabbedElsewhere(); })) {
                error = "no menu appeared";
                return;
            }
            script(hand, hand.popups()[0]);
            // Never leave the menu (and this test) hanging.
            if (!XClient::waitUntil([&] { return hand.popups().empty(); }, std::chrono::seconds(2))) {
                error = "the menu stayed open";
                hand.tap(XK_Escape);
                hand.tap(XK_Escape);
            }
        });
        const x11::OwnerScope owner({client->display(), ownerWindow != 0 ? ownerWindow : parent, scale});
        const std::optional<int> chosen = x11::runPopupMenu(items, anchor);
        user.join();
        EXPECT_EQ(error, "");
        return chosen;
    }

    static int rowCentre(const std::vector<MenuItem>& items, int row) {
        const x11::MenuRow r = x11::menuGeometry(items).rows[static_cast<std::size_t>(row)];
        return static_cast<int>(r.top + r.height / 2);
    }

    Window parent = 0;
    Window ownerWindow = 0; // the view's window when it is not `parent`
};

struct Action {
    enum Kind { ClickRow, HoverRow, ClickSubmenuRow, Key, ClickOutside } kind;
    int value = 0; // row or key symbol
};

TEST_F(X11PopupMenuTest, ReturnsWhatTheMouseOrKeyboardChooses) {
    const std::vector<MenuItem> items = sampleMenu();
    const auto& subItems = items[4].submenu;
    struct Case {
        const char* what;
        std::vector<Action> actions;
        int expected;
    };
    const Case cases[] = {
        {"click an item", {{Action::ClickRow, 1}}, 2},
        {"greyed items and separators do nothing",
         {{Action::ClickRow, 2}, {Action::ClickRow, 3}, {Action::ClickRow, 5}},
         3},
        {"an item of the submenu", {{Action::HoverRow, 4}, {Action::ClickSubmenuRow, 1}}, 11},
        {"a press outside cancels", {{Action::ClickOutside}}, 0},
        {"Escape cancels", {{Action::Key, XK_Escape}}, 0},
        {"arrows and Enter", {{Action::Key, XK_Down}, {Action::Key, XK_Down}, {Action::Key, XK_Return}}, 2},
        {"Down skips greyed and separator, Enter opens the submenu",
         {{Action::Key, XK_Down},
          {Action::Key, XK_Down},
          {Action::Key, XK_Down},
          {Action::Key, XK_Return},
          {Action::Key, XK_Down},
          {Action::Key, XK_Return}},
         11},
        {"Escape in the submenu closes only the submenu",
         {{Action::Key, XK_Down},
          {Action::Key, XK_Down},
          {Action::Key, XK_Down},
          {Action::Key, XK_Right},
          {Action::Key, XK_Escape},
          {Action::Key, XK_Up},
          {Action::Key, XK_Return}},
         2},
        {"Up from nothing wraps to the last item", {{Action::Key, XK_Up}, {Action::Key, XK_Return}}, 3},
    };
    for (const Case& c : cases) {
        const auto chosen = run(items, [&](XClient& hand, Window menu) {
            for (const Action& a : c.actions) {
                switch (a.kind) {
                case Action::ClickRow:
                case Action::HoverRow:
                    hand.pointerTo(menu, 40, rowCentre(items, a.value));
                    if (a.kind == Action::ClickRow) hand.click();
                    break;
                case Action::ClickSubmenuRow: {
                    XClient::waitUntil([&] { return hand.popups().size() == 2; });
                    const auto popups = hand.popups();
                    if (popups.size() == 2) {
                        hand.pointerTo(popups[1], 40, rowCentre(subItems, a.value));
                        hand.click();
                    }
                    break;
                }
                case Action::Key: hand.tap(static_cast<KeySym>(a.value)); break;
                case Action::ClickOutside:
                    hand.pointerTo(hand.root(), 1200, 1000);
                    hand.click();
                    break;
                }
            }
        });
        ASSERT_TRUE(chosen.has_value()) << c.what;
        EXPECT_EQ(*chosen, c.expected) << c.what;
        EXPECT_TRUE(client->popups().empty()) << c.what;
    }
}

TEST_F(X11PopupMenuTest, OpensAtTheAnchorOfTheOwnerWindowAtItsScale) {
    const std::vector<MenuItem> items = sampleMenu();
    const x11::MenuGeometry geometry = x11::menuGeometry(items);
    const XClient::Geometry owner = client->geometryOf(parent);
    for (const double scale : {1.0, 2.0}) {
        XClient::Geometry seen;
        const auto chosen = run(items,
                                [&](XClient& hand, Window menu) {
                                    seen = hand.geometryOf(menu);
                                    hand.tap(XK_Escape);
                                },
                                scale, {120, 35});
        EXPECT_EQ(chosen, std::optional<int>(0));
        EXPECT_EQ(seen.x, owner.x + 120) << scale;
        EXPECT_EQ(seen.y, owner.y + 35) << scale;
        EXPECT_EQ(seen.width, static_cast<int>(std::lround(geometry.width * scale))) << scale;
        EXPECT_EQ(seen.height, static_cast<int>(std::lround(geometry.height * scale))) << scale;
    }
}

// Every menu window, the submenu's too, is transient for the host's top-level window
// as the window manager knows it, not for its frame or the view's window.
TEST_F(X11PopupMenuTest, MenusAreTransientForTheHostsTopLevelWindow) {
    const XClient::FramedHost framed = client->createFramedHost(600, 500, 60, 40);
    ownerWindow = framed.viewParent;
    const std::vector<MenuItem> items = sampleMenu();
    std::vector<std::optional<Window>> seen;
    const auto chosen = run(items, [&](XClient& hand, Window menu) {
        hand.pointerTo(menu, 30, rowCentre(items, 4)); // opens "More"
        XClient::waitUntil([&] { return hand.popups().size() == 2; });
        for (Window w : hand.popups())
            seen.push_back(hand.transientFor(w));
        hand.tap(XK_Escape);
        hand.tap(XK_Escape);
    });
    EXPECT_EQ(chosen, std::optional<int>(0));
    EXPECT_EQ(seen, (std::vector<std::optional<Window>>(2, framed.topLevel)));
}

TEST_F(X11PopupMenuTest, DrawsCheckMarksAndGreysDisabledItems) {
    const std::vector<MenuItem> items = sampleMenu();
    const x11::MenuGeometry geometry = x11::menuGeometry(items);
    const int width = static_cast<int>(geometry.width);
    std::vector<std::uint32_t> pixels;
    run(items, [&](XClient& hand, Window menu) {
        // The frame is drawn once the window shows: wait for the panel colour.
        XClient::waitUntil([&] { return hand.pixel(menu, 2, 2) == (kColorPanel & 0xffffffu); });
        pixels = hand.pixels(menu, width, static_cast<int>(geometry.height));
        hand.tap(XK_Escape);
    });
    ASSERT_FALSE(pixels.empty());
    const auto channel = [](std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xff); };
    // Brightest green and brightest grey level in a box of a row.
    const auto scan = [&](int row, int x0, int x1) {
        const x11::MenuRow r = geometry.rows[static_cast<std::size_t>(row)];
        int green = 0;
        int light = 0;
        for (int y = static_cast<int>(r.top) + 2; y < static_cast<int>(r.top + r.height) - 2; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
                green = std::max(green, channel(p, 8) - channel(p, 16));
                light = std::max(light, channel(p, 16));
            }
        return std::pair{green, light};
    };
    // The check column: a green tick on "Two" only.
    EXPECT_GT(scan(1, 4, 24).first, 60);
    EXPECT_LT(scan(0, 4, 24).first, 20);
    // The text column: "Greyed" is much darker than "One".
    const int normal = scan(0, 26, width - 30).second;
    const int greyed = scan(2, 26, width - 30).second;
    EXPECT_GT(normal, 0xc0);
    EXPECT_LT(greyed, normal - 0x40);
}

TEST_F(X11PopupMenuTest, AnEmptyMenuReturnsAtOnceAndNoDisplayMeansNoMenu) {
    const x11::OwnerScope owner({client->display(), parent, 1.0});
    EXPECT_EQ(x11::runPopupMenu({}, {10, 10}), std::optional<int>(0));
    test::ScopedEnv env;
    env.set("DISPLAY", test::kUnreachableDisplay);
    EXPECT_EQ(x11::runPopupMenu(sampleMenu(), {10, 10}), std::nullopt);
    // The platform binding then reports a cancelled menu.
    std::optional<int> chosen;
    makePlatformUi()->popupMenu(sampleMenu(), {10, 10}, [&](int id) { chosen = id; });
    EXPECT_EQ(chosen, std::optional<int>(0));
}

} // namespace
} // namespace zorvane
