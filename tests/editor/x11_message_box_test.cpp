// Needs the X11 shell and an X server of its own (Xvfb).

#include "editor/platform_ui.h"
#include "editor/x11/x11_message_box.h"
#include "editor/x11/x11_owner.h"
#include "editor/x11/x11_text_metrics.h"
#include "support/fake_tools.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

// Last: Xlib defines macros that clash with the names above.
#include "support/x11_fixture.h"

#include <X11/keysym.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace zorvane {
namespace {

using test::XClient;

constexpr const char* kTitle = "Zorvane - Presets";
constexpr const char* kText = "The preset file is damaged or is not a Zorvane preset. Nothing was changed.";

TEST(X11TextWrap, LinesFitTheWidthAndKeepEveryWord) {
    struct Case {
        const char* what;
        std::string text;
        double width;
        std::size_t minLines;
    };
    const Case cases[] = {
        {"a sentence", kText, 200.0, 3},
        {"a word wider than the line",
         "/home/user/.local/share/Quenfield/Zorvane/Presets/averyveryverylongname.zorvpreset", 150.0, 3},
        {"line feeds", "first\n\nthird", 400.0, 3},
        {"fits on one line", "OK", 400.0, 1},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = x11::wrapText(c.text, 12.0, c.width);
        EXPECT_GE(lines.size(), c.minLines) << c.what;
        std::string joined;
        for (const std::string& line : lines) {
            EXPECT_LE(x11::textWidth(line, 12.0), c.width) << c.what << ": " << line;
            joined += line;
        }
        // Nothing lost but the blanks and line feeds at the breaks.
        std::string expected = c.text;
        std::erase(expected, ' ');
        std::erase(expected, '\n');
        std::erase(joined, ' ');
        EXPECT_EQ(joined, expected) << c.what;
    }
    EXPECT_EQ(x11::wrapText("first\n\nthird", 12.0, 400.0), (std::vector<std::string>{"first", "", "third"}));
}

// A box opened from a host window; a second user at the mouse and keyboard, since
// the box is modal.
class X11MessageBoxTest : public test::X11ServerTest {
protected:
    // The script calls `closing` right before the step that should close the box.
    using Script = std::function<void(XClient& hand, Window box, const std::function<void()>& closing)>;

    void SetUp() override {
        X11ServerTest::SetUp();
        if (HasFatalFailure()) return;
        parent = client->createTopLevel(800, 600, 100, 80);
    }

    // Shows the box and returns whether it was shown; closedAfterScript tells whether
    // the box stayed open until the script's closing step.
    bool show(const Script& script, const std::function<bool()>& display = {}) {
        error.clear();
        scriptFinished = false;
        // The second user's connection is opened and closed on this thread: Xlib's
        // extension bookkeeping is not safe against two threads closing displays.
        XClient hand;
        std::thread user([&] {
            std::optional<Window> box;
            if (!XClient::waitUntil([&] { return (box = hand.windowTitled(kTitle)).has_value(); })) {
                error = "no message box appeared";
                return;
            }
            script(hand, *box, [&] { scriptFinished = true; });
            if (!XClient::waitUntil([&] { return !hand.windowTitled(kTitle); }, std::chrono::seconds(2))) {
                error = "the box stayed open";
                XClient::Geometry g = hand.geometryOf(*box);
                hand.pointerTo(*box, g.width / 2, g.height / 2);
                hand.tap(XK_Escape);
            }
        });
        const x11::OwnerScope owner({client->display(), parent, 1.0});
        const bool shown = display ? display() : x11::showMessageBox(kTitle, kText);
        closedAfterScript = scriptFinished.load();
        user.join();
        return shown;
    }

    Window parent = 0;
    std::string error;
    std::atomic<bool> scriptFinished{false};
    bool closedAfterScript = false;
};

TEST_F(X11MessageBoxTest, ClosesOnOkButNotOnAClickElsewhere) {
    const x11::MessageBoxGeometry g = x11::messageBoxGeometry(kText);
    const Rect& ok = g.buttons.at(0);
    const int okX = static_cast<int>(ok.x + ok.width / 2);
    const int okY = static_cast<int>(ok.y + ok.height / 2);
    XClient::Geometry seen;
    bool stillOpenAfterTextClick = false;
    EXPECT_TRUE(show([&](XClient& hand, Window box, const std::function<void()>& closing) {
        seen = hand.geometryOf(box);
        hand.pointerTo(box, 30, 60);
        hand.click();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stillOpenAfterTextClick = hand.windowTitled(kTitle).has_value();
        // Pressed on OK but released elsewhere: still open.
        hand.pointerTo(box, okX, okY);
        hand.button(Button1, true);
        hand.pointerTo(box, 30, 60);
        hand.button(Button1, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stillOpenAfterTextClick = stillOpenAfterTextClick && hand.windowTitled(kTitle).has_value();
        hand.pointerTo(box, okX, okY);
        closing();
        hand.click();
    }));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(stillOpenAfterTextClick);
    EXPECT_TRUE(closedAfterScript);
    // Centred on the owner window.
    const XClient::Geometry owner = client->geometryOf(parent);
    EXPECT_EQ(seen.width, static_cast<int>(std::lround(g.width)));
    EXPECT_EQ(seen.height, static_cast<int>(std::lround(g.height)));
    EXPECT_NEAR(seen.x + seen.width / 2, owner.x + owner.width / 2, 1);
    EXPECT_NEAR(seen.y + seen.height / 2, owner.y + owner.height / 2, 1);
}

TEST_F(X11MessageBoxTest, ClosesOnEnterOrEscape) {
    for (const KeySym key : {XK_Return, XK_Escape}) {
        EXPECT_TRUE(show([&](XClient& hand, Window box, const std::function<void()>& closing) {
            // The box takes the focus once it shows.
            XClient::waitUntil([&] {
                Window focus = 0;
                int revert = 0;
                XGetInputFocus(hand.display(), &focus, &revert);
                return focus == box;
            });
            closing();
            hand.tap(key);
        }));
        EXPECT_EQ(error, "") << key;
        EXPECT_TRUE(closedAfterScript) << key;
    }
}

TEST_F(X11MessageBoxTest, AQuestionAnswersWithTheButtonThatClosedIt) {
    const x11::MessageBoxContent question{kTitle, kText, {"Replace", "Cancel"}, 1};
    const x11::MessageBoxGeometry g = x11::messageBoxGeometry(kText, 2);
    const auto clickButton = [&](std::size_t i) {
        return [&, i](XClient& hand, Window box) {
            const Rect& b = g.buttons.at(i);
            hand.pointerTo(box, static_cast<int>(b.x + b.width / 2), static_cast<int>(b.y + b.height / 2));
            hand.click();
        };
    };
    const auto keys = [](std::vector<KeySym> syms) {
        return [syms](XClient& hand, Window box) {
            XClient::waitUntil([&] {
                Window focus = 0;
                int revert = 0;
                XGetInputFocus(hand.display(), &focus, &revert);
                return focus == box;
            });
            for (KeySym k : syms)
                hand.tap(k);
        };
    };
    const auto closeButton = [](XClient& hand, Window box) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = box;
        e.xclient.message_type = XInternAtom(hand.display(), "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(hand.display(), "WM_DELETE_WINDOW", False));
        XSendEvent(hand.display(), box, False, NoEventMask, &e);
        XSync(hand.display(), False);
    };
    const struct {
        const char* what;
        std::function<void(XClient&, Window)> act;
        int expected;
    } cases[] = {
        {"click Replace", clickButton(0), 0},
        {"click Cancel", clickButton(1), 1},
        {"Enter presses the focused Cancel", keys({XK_Return}), 1},
        {"Tab moves the focus to Replace", keys({XK_Tab, XK_Return}), 0},
        {"Escape", keys({XK_Escape}), 1},
        {"the window's close button", closeButton, 1},
    };
    // Side by side, right-aligned, in the order given.
    ASSERT_EQ(g.buttons.size(), 2u);
    EXPECT_LT(g.buttons[0].x + g.buttons[0].width, g.buttons[1].x);
    for (const auto& c : cases) {
        std::optional<int> answer;
        EXPECT_TRUE(show(
            [&](XClient& hand, Window box, const std::function<void()>& closing) {
                closing();
                c.act(hand, box);
            },
            [&] {
                answer = x11::runMessageBox(question);
                return answer.has_value();
            }))
            << c.what;
        EXPECT_EQ(error, "") << c.what;
        EXPECT_EQ(answer, std::optional<int>(c.expected)) << c.what;
    }
}

// The box is transient for the host's top-level window as the window manager knows
// it (not the manager's frame, nor the window the view is in), and comes to the
// front with the focus when asked, as after a click on the view under it.
TEST_F(X11MessageBoxTest, StaysWithTheHostsTopLevelWindowAndComesForwardWhenAsked) {
    const XClient::FramedHost framed = client->createFramedHost(600, 400, 150, 120);
    const Window plainView = client->createChild(parent, 500, 300, 0, 40);
    const struct {
        const char* what;
        Window view;     // the window the editor is in
        Window expected; // what the box is transient for
        Window onRoot;   // the host's window on the root, which covers the box
    } cases[] = {
        {"no window manager", plainView, parent, parent},
        {"framed by a window manager", framed.viewParent, framed.topLevel, framed.frame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const x11::OwnerWindow owner{nullptr, c.view, 1.0};
        std::unique_ptr<OwnDialog> box = x11::openMessageBox({kTitle, kText, {"OK"}, 0}, &owner);
        ASSERT_TRUE(box);
        std::optional<Window> shown;
        ASSERT_TRUE(XClient::waitUntil([&] {
            box->step(5);
            return (shown = client->windowTitled(kTitle)).has_value() && client->focus() == *shown;
        }));
        EXPECT_EQ(client->transientFor(*shown), std::optional<Window>(c.expected));

        XRaiseWindow(client->display(), c.onRoot);
        client->giveFocusTo(c.onRoot);
        ASSERT_FALSE(client->above(*shown, c.onRoot));
        box->raise();
        EXPECT_TRUE(XClient::waitUntil([&] {
            box->step(5);
            return client->above(*shown, c.onRoot) && client->focus() == *shown;
        }));
        EXPECT_FALSE(box->step(0)) << "raising it answered it";
        box.reset();
        EXPECT_FALSE(client->windowTitled(kTitle));
    }
}

TEST_F(X11MessageBoxTest, ThePlatformBindingShowsItAndWithoutADisplayFallsBack) {
    EXPECT_TRUE(show(
        [&](XClient& hand, Window box, const std::function<void()>& closing) {
            const x11::MessageBoxGeometry g = x11::messageBoxGeometry(kText);
            hand.pointerTo(box, static_cast<int>(g.buttons.at(0).x + 5), static_cast<int>(g.buttons.at(0).y + 5));
            closing();
            hand.click();
        },
        [] {
            bool closed = false;
            makePlatformUi()->messageBox(kTitle, kText, [&] { closed = true; });
            return closed;
        }));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(closedAfterScript);

    test::ScopedEnv env;
    env.set("DISPLAY", test::kUnreachableDisplay);
    EXPECT_FALSE(x11::showMessageBox(kTitle, kText));
}

} // namespace
} // namespace zorvane
