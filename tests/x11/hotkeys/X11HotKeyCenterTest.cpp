// Hot keys on a real X server: presses typed by xdotool (another XTEST client) reach the
// registered id with NumLock and CapsLock on or off, a combination another process holds is
// refused with the server's error while the other hot keys keep working, released grabs are
// gone, held keys are marked as repeats, a new keyboard mapping is followed, and a keyboard
// announced anew with nothing moved keeps every grab.
#include "platform/hotkeys/X11HotKeyCenter.h"
#include "platform/keyboard/KeyEvents.h"
#include "support/EventLoop.h"
#include "support/Processes.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

// Xlib defines None, Bool and Status as macros: it comes after every C++ header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Status

namespace pellora {
namespace {

constexpr quint32 superV = HotKeyModifier::control; // stored Control+V, shown as Super+V
constexpr quint32 pasteNext =
    HotKeyModifier::control | HotKeyModifier::option | HotKeyModifier::command;

class X11HotKeyCenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(center.isAvailable());
        center.setPressHandler(
            [this](const HotKeyCenter::Press &press) { presses.push_back(press); });
    }

    void TearDown() override
    {
        test::stopProcess(holder);
        if (!display)
            return;
        setLock(XK_Num_Lock, false);
        setLock(XK_Caps_Lock, false);
        XCloseDisplay(display);
    }

    // Gives the hot keys time to read what the server sent; for presses that must not come.
    static void settle()
    {
        test::processEventsUntil([] { return false; }, 0.3);
    }

    // Presses the keys with xdotool and waits for the n-th press to arrive.
    bool pressArrives(const QString &keys, std::size_t count)
    {
        EXPECT_TRUE(test::xdotool({"key", keys}));
        return test::processEventsUntil([&] { return presses.size() >= count; }, 5);
    }

    unsigned int lockedModifiers()
    {
        XkbStateRec state;
        XkbGetState(display, XkbUseCoreKbd, &state);
        return state.locked_mods;
    }

    void setLock(KeySym lockKey, bool on)
    {
        const unsigned int mask = XkbKeysymToModifiers(display, lockKey);
        if (((lockedModifiers() & mask) != 0) != on) {
            ASSERT_TRUE(test::xdotool({"key", lockKey == XK_Num_Lock ? "Num_Lock" : "Caps_Lock"}));
        }
        ASSERT_EQ((lockedModifiers() & mask) != 0, on);
    }

    // Whether another client could grab the combination now, which it can only when we hold
    // no grab of it.
    bool anotherClientCanGrab(const char *keysym, unsigned int mask)
    {
        return test::anotherClientCanGrab(PELLORA_GRAB_HOLDER, keysym, mask);
    }

    Display *display = nullptr;
    X11HotKeyCenter center;
    std::vector<HotKeyCenter::Press> presses;
    QProcess holder;
};

TEST_F(X11HotKeyCenterTest, SuperVFiresWithNumLockAndCapsLockOnAndOff)
{
    const auto registration = center.registerHotKey(1, VirtualKeyCode::v, superV);
    ASSERT_EQ(registration.status, HotKeyCenter::noError);
    ASSERT_TRUE(registration.ref.has_value());

    ASSERT_TRUE(pressArrives("super+v", 1));
    setLock(XK_Num_Lock, true);
    ASSERT_TRUE(pressArrives("super+v", 2)) << "missed while NumLock is on";
    setLock(XK_Caps_Lock, true);
    ASSERT_TRUE(pressArrives("super+v", 3)) << "missed with NumLock and CapsLock on";
    setLock(XK_Num_Lock, false);
    ASSERT_TRUE(pressArrives("super+v", 4)) << "missed while CapsLock is on";
    for (const HotKeyCenter::Press &press : presses)
        EXPECT_EQ(press, (HotKeyCenter::Press{1, false}));

    // Other modifiers make another combination.
    ASSERT_TRUE(test::xdotool({"key", "ctrl+super+v", "v", "super+b"}));
    settle();
    EXPECT_EQ(presses.size(), 4u);
}

TEST_F(X11HotKeyCenterTest, ACombinationAnotherProcessHoldsIsRefusedAndTheRestKeepsWorking)
{
    holder.start(PELLORA_GRAB_HOLDER, {"v", QString::number(ControlMask | Mod1Mask | Mod4Mask)});
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    ASSERT_EQ(holder.readAll().trimmed(), "grabbed");

    const auto refused = center.registerHotKey(3, VirtualKeyCode::v, pasteNext);
    EXPECT_EQ(refused.status, HotKeyCenter::serverRefused);
    EXPECT_FALSE(refused.ref.has_value());

    ASSERT_EQ(center.registerHotKey(1, VirtualKeyCode::v, superV).status, HotKeyCenter::noError);
    ASSERT_TRUE(pressArrives("super+v", 1));
    EXPECT_EQ(presses.back().id, 1u);

    // The refused registration left none of its lock variants grabbed: once the other process
    // lets go, the NumLock variant is free for anyone.
    holder.kill();
    holder.waitForFinished(5000);
    const unsigned int numLock = XkbKeysymToModifiers(display, XK_Num_Lock);
    ASSERT_NE(numLock, 0u);
    EXPECT_TRUE(anotherClientCanGrab("v", ControlMask | Mod1Mask | Mod4Mask | numLock));
    EXPECT_EQ(center.registerHotKey(3, VirtualKeyCode::v, pasteNext).status, HotKeyCenter::noError);
}

TEST_F(X11HotKeyCenterTest, ReleasedGrabsAreGone)
{
    const auto open = center.registerHotKey(1, VirtualKeyCode::v, superV);
    const auto queue = center.registerHotKey(3, VirtualKeyCode::v, pasteNext);
    ASSERT_TRUE(open.ref && queue.ref);
    EXPECT_EQ(center.registerHotKey(2, VirtualKeyCode::v, superV).status,
              HotKeyCenter::alreadyRegistered);
    EXPECT_FALSE(anotherClientCanGrab("v", Mod4Mask));

    EXPECT_EQ(center.unregisterHotKey(*open.ref), HotKeyCenter::noError);
    EXPECT_EQ(center.unregisterHotKey(*open.ref), HotKeyCenter::unknownRegistration);
    EXPECT_TRUE(anotherClientCanGrab("v", Mod4Mask));
    EXPECT_FALSE(anotherClientCanGrab("v", ControlMask | Mod1Mask | Mod4Mask));
    ASSERT_TRUE(test::xdotool({"key", "super+v"}));
    settle();
    EXPECT_TRUE(presses.empty());

    center.unregisterAll();
    EXPECT_TRUE(anotherClientCanGrab("v", ControlMask | Mod1Mask | Mod4Mask));
    {
        X11HotKeyCenter leaving;
        ASSERT_TRUE(leaving.registerHotKey(1, VirtualKeyCode::v, superV).ref);
        EXPECT_FALSE(anotherClientCanGrab("v", Mod4Mask));
    }
    EXPECT_TRUE(anotherClientCanGrab("v", Mod4Mask)) << "the grab outlived its owner";
}

TEST_F(X11HotKeyCenterTest, AHeldKeyRepeatsAreMarked)
{
    ASSERT_TRUE(center.hasDetectableAutoRepeat());
    ASSERT_TRUE(center.registerHotKey(302, VirtualKeyCode::downArrow, 0).ref);
    const KeyCode down = XKeysymToKeycode(display, XK_Down);
    // Held down, the key repeats at the server's rate until it is let go.
    XTestFakeKeyEvent(display, down, True, CurrentTime);
    XSync(display, False);
    const bool repeated = test::processEventsUntil([&] { return presses.size() >= 3; }, 5);
    XTestFakeKeyEvent(display, down, False, CurrentTime);
    XSync(display, False);
    ASSERT_TRUE(repeated) << presses.size() << " presses";
    const std::size_t held = presses.size();
    ASSERT_TRUE(pressArrives("Down", held + 1));
    EXPECT_EQ(presses.front(), (HotKeyCenter::Press{302, false}));
    for (std::size_t i = 1; i < held; ++i)
        EXPECT_EQ(presses[i], (HotKeyCenter::Press{302, true}));
    EXPECT_EQ(presses.back(), (HotKeyCenter::Press{302, false})) << "a new press after release";
}

TEST_F(X11HotKeyCenterTest, AMappingChangeMovesTheGrabToTheKeyThatNowTypesTheKeysym)
{
    ASSERT_TRUE(center.registerHotKey(1, VirtualKeyCode::v, superV).ref);
    // Put "v" on the key of F12 and F12 on the key of v, as a new layout would.
    const KeyCode vKey = XKeysymToKeycode(display, XK_v);
    const KeyCode otherKey = XKeysymToKeycode(display, XK_F12);
    int perKeycode = 0;
    KeySym *original = XGetKeyboardMapping(display, vKey, 1, &perKeycode);
    KeySym *originalOther = XGetKeyboardMapping(display, otherKey, 1, &perKeycode);
    std::vector<KeySym> vSyms(original, original + perKeycode);
    std::vector<KeySym> otherSyms(originalOther, originalOther + perKeycode);
    XFree(original);
    XFree(originalOther);
    XChangeKeyboardMapping(display, otherKey, perKeycode, vSyms.data(), 1);
    XChangeKeyboardMapping(display, vKey, perKeycode, otherSyms.data(), 1);
    XSync(display, False);
    settle(); // the hot keys follow once they have read the change

    const bool followed = pressArrives("super+v", 1); // xdotool finds "v" on its new key

    XChangeKeyboardMapping(display, vKey, perKeycode, vSyms.data(), 1);
    XChangeKeyboardMapping(display, otherKey, perKeycode, otherSyms.data(), 1);
    XSync(display, False);
    settle();
    EXPECT_TRUE(followed);
    ASSERT_TRUE(pressArrives("super+v", 2)) << "the grab did not come back after the restore";
}

TEST_F(X11HotKeyCenterTest, TheGrabsAreKeptThroughAnnouncementsOfAnUnchangedKeyboard)
{
    // The server announces the keyboard anew whenever another device types, most often with
    // nothing moved. Another program waiting for the combination would take it the moment it
    // was let go, and a press made meanwhile would go to the focused window.
    ASSERT_TRUE(center.registerHotKey(1, VirtualKeyCode::v, superV).ref);
    holder.start(PELLORA_GRAB_HOLDER, {"--until-granted", "v", QString::number(Mod4Mask)});
    ASSERT_TRUE(holder.waitForStarted(5000));
    const KeyCode otherKey = XKeysymToKeycode(display, XK_F11);
    int perKeycode = 0;
    KeySym *syms = XGetKeyboardMapping(display, otherKey, 1, &perKeycode);
    for (int i = 0; i < 40; ++i) {
        XChangeKeyboardMapping(display, otherKey, perKeycode, syms, 1); // the same keysyms
        XSync(display, False);
        test::processEventsUntil([] { return false; }, 0.02);
    }
    XFree(syms);
    settle();
    EXPECT_EQ(holder.readAll().trimmed(), QByteArray()) << "the other program got the grab";
    EXPECT_TRUE(pressArrives("super+v", 1));
}

} // namespace
} // namespace pellora
