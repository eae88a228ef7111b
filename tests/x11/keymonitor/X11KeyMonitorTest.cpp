// The raw key monitor on a real X server: a tap of 5 ms, keys typed while another process
// holds the keyboard, the characters under Shift, right-side modifiers by key name, mouse
// buttons, our own posted events dropped while xdotool's are kept, keys typed in our own
// window marked as such, and the keys on their way handed over on demand.
#include "platform/keymonitor/X11KeyMonitor.h"
#include "platform/keyboard/PostedKeyEventLedger.h"
#include "platform/keyboard/X11Keyboard.h"
#include "support/EventLoop.h"
#include "support/Processes.h"
#include "support/Screenshot.h"

#include <QLineEdit>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

// Xlib defines None, Bool and Status as macros: it comes after every C++ header.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace pellora {
namespace {

using Kind = RawInputEvent::Kind;

class X11KeyMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        monitor.setHandler([this](const RawInputEvent &event) { events.push_back(event); });
        ASSERT_TRUE(monitor.start());
        settle();
    }

    void TearDown() override
    {
        test::stopProcess(holder);
        if (!display)
            return;
        for (const KeySym keysym : {XK_Shift_L, XK_Control_L, XK_Control_R, XK_Super_R})
            fake(keysym, false);
        XCloseDisplay(display);
    }

    static void settle()
    {
        test::processEventsUntil([] { return false; }, 0.3);
    }

    bool eventsArrive(std::size_t count)
    {
        return test::processEventsUntil([&] { return events.size() >= count; }, 5);
    }

    void fake(KeySym keysym, bool down, unsigned long delayMs = 0)
    {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down, delayMs);
        XSync(display, False);
    }

    QString typedText() const
    {
        QString text;
        for (const RawInputEvent &event : events) {
            if (event.kind == Kind::keyPress)
                text += event.text;
        }
        return text;
    }

    Display *display = nullptr;
    SystemClock clock;
    PostedKeyEventLedger ledger{clock};
    X11KeyMonitor monitor{clock, &ledger};
    std::vector<RawInputEvent> events;
    QProcess holder;
};

TEST_F(X11KeyMonitorTest, ATapOfFiveMillisecondsIsSeenWithWhatItTypes)
{
    fake(XK_a, true);
    fake(XK_a, false, 5); // the server lets go of the key 5 ms later
    ASSERT_TRUE(eventsArrive(2));
    EXPECT_EQ(events[0].kind, Kind::keyPress);
    EXPECT_EQ(events[0].keyCode, 0u);
    EXPECT_EQ(events[0].text, "a");
    EXPECT_FALSE(events[0].isRepeat);
    EXPECT_FALSE(events[0].inOwnWindow);
    EXPECT_EQ(events[1].kind, Kind::keyRelease);
    EXPECT_EQ(events[1].keyCode, 0u);
    EXPECT_FALSE(monitor.isKeyDown(0));

    events.clear();
    ASSERT_TRUE(test::xdotool({"key", "shift+a", "Return", "BackSpace"}));
    ASSERT_TRUE(eventsArrive(8));
    EXPECT_EQ(typedText(), QString("A\r\b"));
    const auto a = std::ranges::find(events, QString("A"), &RawInputEvent::text);
    ASSERT_NE(a, events.end());
    EXPECT_EQ(a->modifiers, EventFlag::shift);
    const auto backSpace = std::ranges::find(events, QString("\b"), &RawInputEvent::text);
    ASSERT_NE(backSpace, events.end());
    EXPECT_EQ(backSpace->keyCode, VirtualKeyCode::deleteKey);
}

TEST_F(X11KeyMonitorTest, KeysTypedWhileAnotherProcessHoldsTheKeyboardAreSeen)
{
    holder.start(PELLORA_GRAB_HOLDER, {"keyboard"});
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    ASSERT_EQ(holder.readAll().trimmed(), "grabbed");
    ASSERT_TRUE(test::xdotool({"type", "kw "}));
    ASSERT_TRUE(eventsArrive(6));
    EXPECT_EQ(typedText(), "kw ");
}

TEST_F(X11KeyMonitorTest, CatchingUpHandsOverAKeyTheServerHasMadeBeforeTheEventLoopSeesIt)
{
    // Another client's key, processed by the server; nothing has run our event loop since.
    fake(XK_a, true);
    fake(XK_a, false);
    EXPECT_TRUE(events.empty());
    monitor.catchUp();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::keyPress);
    EXPECT_EQ(events[0].text, "a");
}

TEST_F(X11KeyMonitorTest, OurOwnPostedEventsAreDroppedWhileXdotoolsAreKept)
{
    X11Keyboard keyboard;
    keyboard.setPostedEventLedger(&ledger);
    keyboard.postKeyEvent(VirtualKeyCode::v, EventFlag::command, true);
    keyboard.postKeyEvent(VirtualKeyCode::v, EventFlag::command, false);
    settle();
    EXPECT_TRUE(events.empty()) << events.size() << " of our own events were reported";
    EXPECT_EQ(ledger.pendingCount(), 0u) << "every announced event came back and was claimed";
    EXPECT_EQ(monitor.currentModifierFlags(), 0u);

    ASSERT_TRUE(test::xdotool({"key", "ctrl+v"})); // the same keys through the same XTEST device
    ASSERT_TRUE(eventsArrive(4));
    const auto v = std::ranges::find(events, QString("v"), &RawInputEvent::text);
    ASSERT_NE(v, events.end());
    EXPECT_EQ(v->modifiers, EventFlag::command);
}

TEST_F(X11KeyMonitorTest, RightSideModifiersAreToldApartAndMouseButtonsAreReported)
{
    ASSERT_NE(XKeysymToKeycode(display, XK_Control_R), 0);
    fake(XK_Control_R, true);
    ASSERT_TRUE(eventsArrive(1));
    EXPECT_EQ(events[0].keyCode, VirtualKeyCode::rightCommand);
    EXPECT_TRUE(monitor.isKeyDown(VirtualKeyCode::rightCommand));
    EXPECT_FALSE(monitor.isKeyDown(55)) << "the left Ctrl key is up";
    EXPECT_EQ(monitor.currentModifierFlags(), EventFlag::command);

    ASSERT_TRUE(
        test::xdotool({"click", "1", "click", "4"})); // a click and a wheel step, Ctrl still held
    ASSERT_TRUE(eventsArrive(3));
    EXPECT_EQ(events[1].kind, Kind::buttonPress);
    EXPECT_EQ(events[1].button, 1);
    EXPECT_EQ(events[1].modifiers, EventFlag::command);
    EXPECT_EQ(events[2].button, 4);

    fake(XK_Control_R, false);
    fake(XK_Super_R, true);
    ASSERT_TRUE(eventsArrive(5));
    EXPECT_TRUE(monitor.isKeyDown(VirtualKeyCode::rightControl));
    EXPECT_FALSE(monitor.isKeyDown(VirtualKeyCode::rightCommand));
    EXPECT_EQ(monitor.currentModifierFlags(), EventFlag::control);
}

TEST_F(X11KeyMonitorTest, KeysTypedInOurOwnWindowAreMarked)
{
    QLineEdit window;
    window.setWindowTitle("Pellora key monitor test");
    window.show();
    ASSERT_TRUE(test::waitUntilOnScreen(&window));
    window.activateWindow();
    ASSERT_TRUE(test::processEventsUntil([&] { return window.hasFocus(); }, 5));
    ASSERT_TRUE(test::xdotool({"type", "x"}));
    ASSERT_TRUE(eventsArrive(2));
    EXPECT_TRUE(events[0].inOwnWindow);
    EXPECT_TRUE(test::processEventsUntil([&] { return window.text() == "x"; }, 5));
}

TEST_F(X11KeyMonitorTest, AStoppedMonitorReportsNothingAndForgetsTheKeys)
{
    fake(XK_Shift_L, true);
    ASSERT_TRUE(eventsArrive(1));
    EXPECT_EQ(monitor.currentModifierFlags(), EventFlag::shift);
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_EQ(monitor.currentModifierFlags(), 0u);
    ASSERT_TRUE(test::xdotool({"type", "q"}));
    settle();
    EXPECT_EQ(events.size(), 1u);

    ASSERT_TRUE(monitor.start());
    EXPECT_EQ(monitor.currentModifierFlags(), EventFlag::shift) << "a held key is known at start";
}

} // namespace
} // namespace pellora
