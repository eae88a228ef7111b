// Key posting on a real X server: the modifier state read from the server, and Ctrl+V,
// BackSpace and Left posted through XTEST into a window of another process, which pastes
// what the clipboard holds; and the typing held meanwhile.
#include "platform/keyboard/X11Keyboard.h"
#include "platform/clock/Scheduler.h"
#include "platform/permissions/X11PermissionProvider.h"
#include "services/KeyEventPaster.h"
#include "services/KeyStrokePoster.h"
#include "support/EventLoop.h"
#include "support/KeyboardLayouts.h"
#include "support/KeyboardState.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <dlfcn.h>

// Xlib defines None, Bool and Status as macros: it comes after every C++ header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// The moments right before the program grabs the server, right after it grabs a keyboard, and
// right before it posts a key, made to come at will: the test program's XGrabServer,
// XIGrabDevice and XTestFakeKeyEvent stand in front of the library's and run what the test put
// here around the real one, once. Each is given the program's own connection.
namespace {
std::function<void(Display *)> beforeTheNextServerGrab;
std::function<void(Display *)> afterTheNextKeyboardGrab;
std::function<void(Display *)> beforeTheNextPostedKey;
} // namespace

extern "C" int XGrabServer(Display *display)
{
    static const auto real =
        reinterpret_cast<decltype(&XGrabServer)>(dlsym(RTLD_NEXT, "XGrabServer"));
    if (const auto before = std::exchange(beforeTheNextServerGrab, {}))
        before(display);
    return real(display);
}

extern "C" Status XIGrabDevice(Display *display, int device, Window window, Time time,
                               Cursor cursor, int mode, int pairedMode, Bool ownerEvents,
                               XIEventMask *mask)
{
    static const auto real =
        reinterpret_cast<decltype(&XIGrabDevice)>(dlsym(RTLD_NEXT, "XIGrabDevice"));
    const Status status =
        real(display, device, window, time, cursor, mode, pairedMode, ownerEvents, mask);
    if (const auto after = std::exchange(afterTheNextKeyboardGrab, {}))
        after(display);
    return status;
}

extern "C" int XTestFakeKeyEvent(Display *display, unsigned int keycode, Bool down,
                                 unsigned long delay)
{
    static const auto real =
        reinterpret_cast<decltype(&XTestFakeKeyEvent)>(dlsym(RTLD_NEXT, "XTestFakeKeyEvent"));
    if (const auto before = std::exchange(beforeTheNextPostedKey, {}))
        before(display);
    return real(display, keycode, down, delay);
}

namespace pellora {
namespace {

class X11KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(keyboard.isAvailable());
    }

    void TearDown() override
    {
        for (QProcess *process : {&target, &clipboardOwner}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        releaseAllModifiers();
        XCloseDisplay(display);
    }

    // Starts the editor of another process holding `text` and waits until it has the focus.
    void startTarget(const QString &text)
    {
        QObject::connect(&target, &QProcess::readyReadStandardOutput, [this] {
            while (target.canReadLine())
                reports.push_back(QString::fromUtf8(target.readLine()).trimmed());
        });
        target.start(PELLORA_PASTE_TARGET, {text});
        ASSERT_TRUE(target.waitForStarted(5000));
        ASSERT_TRUE(test::processEventsUntil([this] { return reports.contains("focused"); }, 10))
            << "the paste target never got the keyboard focus";
    }

    // Makes xclip own the clipboard with `text` until the test ends.
    void putOnClipboard(const QByteArray &text)
    {
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        clipboardOwner.start("xclip", {"-selection", "clipboard", "-quiet"});
        ASSERT_TRUE(clipboardOwner.waitForStarted(5000));
        clipboardOwner.write(text);
        clipboardOwner.closeWriteChannel();
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return XGetSelectionOwner(display, clipboard) != 0; }, 5));
    }

    bool targetReports(const QString &report)
    {
        return test::processEventsUntil([&] { return reports.contains(report); }, 5);
    }

    void fakeKey(KeySym keysym, bool down)
    {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down, CurrentTime);
        XSync(display, False);
    }

    void tapKey(KeySym keysym)
    {
        fakeKey(keysym, true);
        fakeKey(keysym, false);
    }

    void releaseAllModifiers()
    {
        for (const KeySym keysym : {XK_Shift_L, XK_Control_L, XK_Alt_L, XK_Super_L})
            fakeKey(keysym, false);
    }

    std::optional<bool> paste()
    {
        std::optional<bool> result;
        runner->performPaste({}, [&](bool posted) { result = posted; });
        test::processEventsUntil([&] { return result.has_value(); }, 5);
        return result;
    }

    Display *display = nullptr;
    X11Keyboard keyboard;
    X11PermissionProvider permissions;
    QtScheduler scheduler;
    KeyStrokePoster poster{keyboard, keyboard, permissions, scheduler};
    std::unique_ptr<KeyEventPaster> runner = KeyEventPaster::withDefaultPosters(poster);
    QProcess target;
    QProcess clipboardOwner;
    QStringList reports;
};

TEST_F(X11KeyboardTest, AnX11SessionWithXTestMayPostAndHasNoSecureInput)
{
    EXPECT_TRUE(permissions.isProcessTrusted());
    EXPECT_TRUE(permissions.canPostKeyboardEvents());
    EXPECT_FALSE(permissions.isSecureInputEnabled());
    EXPECT_TRUE(poster.isPasteAccessGranted());
    EXPECT_FALSE(X11PermissionProvider("unreachable:99").canPostKeyboardEvents());
    EXPECT_FALSE(X11Keyboard("unreachable:99").openEventSource());
}

TEST_F(X11KeyboardTest, ModifierStateMapsCtrlToCommandSuperToControlAndAltToOption)
{
    EXPECT_EQ(keyboard.currentModifierFlags(), 0u);
    const struct {
        KeySym keysym;
        EventFlags flag;
    } cases[] = {{XK_Shift_L, EventFlag::shift},
                 {XK_Control_L, EventFlag::command},
                 {XK_Super_L, EventFlag::control},
                 {XK_Alt_L, EventFlag::option}};
    EventFlags expected = 0;
    for (const auto &c : cases) {
        fakeKey(c.keysym, true);
        expected |= c.flag;
        EXPECT_EQ(keyboard.currentModifierFlags(), expected);
    }
    EXPECT_TRUE(keyboard.releaseModifiers(EventFlag::shift | EventFlag::option));
    EXPECT_EQ(keyboard.currentModifierFlags(), EventFlag::command | EventFlag::control);
    EXPECT_TRUE(keyboard.releaseModifiers(EventFlag::modifiers));
    EXPECT_EQ(keyboard.currentModifierFlags(), 0u);
}

TEST_F(X11KeyboardTest, KeyStateTellsSidesAndModifiersFromOtherKeysAndTheRepeatTimingIsTheServers)
{
    fakeKey(XK_Control_R, true);
    EXPECT_FALSE(keyboard.isOrdinaryKeyDown()) << "a modifier alone";
    fakeKey(XK_Down, true);
    EXPECT_TRUE(keyboard.isKeyDown(VirtualKeyCode::rightCommand));
    EXPECT_FALSE(keyboard.isKeyDown(55)) << "the left Ctrl key";
    EXPECT_TRUE(keyboard.isKeyDown(VirtualKeyCode::downArrow));
    EXPECT_TRUE(keyboard.isOrdinaryKeyDown());
    fakeKey(XK_Down, false);
    fakeKey(XK_Control_R, false);
    EXPECT_FALSE(keyboard.isKeyDown(VirtualKeyCode::rightCommand));
    EXPECT_FALSE(keyboard.isKeyDown(VirtualKeyCode::downArrow));
    EXPECT_FALSE(keyboard.isOrdinaryKeyDown());

    unsigned int delay = 0, interval = 0;
    ASSERT_TRUE(XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay, &interval));
    XkbSetAutoRepeatRate(display, XkbUseCoreKbd, 300, 25);
    XSync(display, False);
    EXPECT_EQ(keyboard.keyRepeatTiming(), (KeyRepeatTiming{0.3, 0.025}));
    XkbSetAutoRepeatRate(display, XkbUseCoreKbd, delay, interval);
    XSync(display, False);
}

TEST_F(X11KeyboardTest, PasteReachesTheFocusedWindowOfAnotherProcess)
{
    startTarget("");
    putOnClipboard("pasted by Pellora");
    EXPECT_EQ(paste(), true);
    EXPECT_TRUE(targetReports("17:pasted by Pellora")) << reports.join('\n').toStdString();
    EXPECT_EQ(runner->state(), KeyEventPaster::State::complete());
    EXPECT_EQ(keyboard.currentModifierFlags(), 0u) << "Ctrl is let go after the chord";
}

TEST_F(X11KeyboardTest, AShiftStillHeldAfterTheWaitIsLetGoSoTheChordStaysCtrlV)
{
    startTarget("");
    putOnClipboard("still pasted");
    fakeKey(XK_Shift_L, true);
    EXPECT_EQ(paste(), true);
    EXPECT_TRUE(targetReports("12:still pasted")) << reports.join('\n').toStdString();
    EXPECT_EQ(keyboard.currentModifierFlags(), 0u);
}

TEST_F(X11KeyboardTest, SnippetReplacementErasesTheKeywordPastesAndMovesTheCaretBack)
{
    startTarget("see kw ");
    putOnClipboard("expanded!");
    std::optional<bool> result;
    runner->replaceTypedKeyword(3, 1, {}, [&](bool posted) { result = posted; });
    ASSERT_TRUE(test::processEventsUntil([&] { return result.has_value(); }, 5));
    EXPECT_TRUE(*result);
    EXPECT_TRUE(targetReports("12:see expanded!")) << reports.join('\n').toStdString();
}

TEST_F(X11KeyboardTest, AHeldCtrlDoesNotTurnBackSpaceIntoAWordDelete)
{
    startTarget("one two");
    fakeKey(XK_Control_L, true);
    keyboard.postKeyEvent(VirtualKeyCode::deleteKey, EventFlag::nonCoalesced, true);
    keyboard.postKeyEvent(VirtualKeyCode::deleteKey, EventFlag::nonCoalesced, false);
    EXPECT_TRUE(targetReports("6:one tw")) << reports.join('\n').toStdString();
    EXPECT_FALSE(reports.contains("4:one "));
}

// A burst of strokes follows the keys held from its first key-down on, without asking the
// server again; after a pause they are looked at again, and a Ctrl pressed meanwhile is let go.
TEST_F(X11KeyboardTest, AModifierPressedDuringAPauseIsLetGoBeforeTheNextStroke)
{
    startTarget("one two");
    ASSERT_TRUE(keyboard.openEventSource());
    keyboard.postKeyEvent(VirtualKeyCode::deleteKey, EventFlag::nonCoalesced, true);
    keyboard.postKeyEvent(VirtualKeyCode::deleteKey, EventFlag::nonCoalesced, false);
    ASSERT_TRUE(targetReports("6:one tw")) << reports.join('\n').toStdString();

    fakeKey(XK_Control_L, true);
    keyboard.lookAtHeldKeysAgain();
    keyboard.postKeyEvent(VirtualKeyCode::deleteKey, EventFlag::nonCoalesced, true);
    keyboard.postKeyEvent(VirtualKeyCode::deleteKey, EventFlag::nonCoalesced, false);
    EXPECT_TRUE(targetReports("5:one t")) << reports.join('\n').toStdString();
    EXPECT_FALSE(reports.contains("4:one "));
}

TEST_F(X11KeyboardTest, AChordCutShortByQuittingLeavesNoKeyDown)
{
    {
        X11Keyboard quitting;
        quitting.postKeyEvent(VirtualKeyCode::v, EventFlag::command, true);
        ASSERT_FALSE(test::noKeyIsDown()) << "Ctrl and V are down mid-chord";
    }
    EXPECT_TRUE(test::noKeyIsDown());
}

// Which virtual key code a key stands for, and where a virtual key code lies: by the keysym the
// layout gives the key on any level (V is V, 1 is the key that types 1 with Shift on AZERTY),
// else by the key's place where the layout has no such keysym (a Cyrillic layout's C key).
TEST_F(X11KeyboardTest, KeysStandForTheirKeysymOrElseForTheirPlaceOnEveryLayout)
{
    struct Row {
        const char *layout;
        const char *keyName;
        quint32 keyCode;
    };
    const Row rows[] = {
        {"us", "AE01", 18}, {"us", "AB03", 8},  {"us", "KP1", 83},  {"us", "RCTL", 54},
        {"fr", "AE01", 18}, {"fr", "AE02", 19}, {"fr", "AD01", 0},  {"fr", "AC10", 46},
        {"fr", "KP3", 85},  {"fr", "RCTL", 54}, {"de", "AB01", 16}, {"de", "AD06", 6},
        {"de", "AE09", 25}, {"ru", "AB03", 8},  {"ru", "AB04", 9},  {"ru", "AC08", 40},
        {"ru", "AE03", 20}, {"ru", "LALT", 58},
    };
    for (const char *layout : {"us", "fr", "de", "ru"}) {
        const test::KeyboardLayoutSwitch switched{QString::fromLatin1(layout)};
        ASSERT_TRUE(switched.isSwitched()) << layout;
        for (const Row &row : rows) {
            if (qstrcmp(row.layout, layout) != 0)
                continue;
            SCOPED_TRACE(std::string(layout) + " " + row.keyName);
            const std::optional<unsigned int> keycode =
                test::keycodeAt(QString::fromLatin1(row.keyName));
            ASSERT_TRUE(keycode);
            EXPECT_EQ(keyboard.virtualKeyCodeOfKey(*keycode), row.keyCode);
            EXPECT_TRUE(keyboard.canCreateKeyEvents(row.keyCode));
            XTestFakeKeyEvent(display, *keycode, True, CurrentTime);
            XSync(display, False);
            EXPECT_TRUE(keyboard.isKeyDown(row.keyCode)) << "found where it is";
            XTestFakeKeyEvent(display, *keycode, False, CurrentTime);
            XSync(display, False);
        }
    }
}

// The digit keys choose the picker's items by their place: on AZERTY the key of 4 types an
// apostrophe and the key of 6 a minus first (the keysyms of other US keys), and still they are
// the keys of 4 and 6.
TEST_F(X11KeyboardTest, EveryDigitKeyIsTheKeyOfItsDigitOnEveryLayout)
{
    const quint32 digitKeyCodes[] = {18, 19, 20, 21, 23, 22, 26, 28, 25};
    for (const char *layout : {"us", "fr", "be", "de", "ch", "ru"}) {
        const test::KeyboardLayoutSwitch switched{QString::fromLatin1(layout)};
        ASSERT_TRUE(switched.isSwitched()) << layout;
        for (int digit = 1; digit <= 9; ++digit) {
            const QString keyName = u"AE0"_qs + QString::number(digit);
            SCOPED_TRACE(std::string(layout) + " " + keyName.toStdString());
            const std::optional<unsigned int> keycode = test::keycodeAt(keyName);
            ASSERT_TRUE(keycode);
            EXPECT_EQ(keyboard.virtualKeyCodeOfKey(*keycode), digitKeyCodes[digit - 1]);
        }
    }
}

// Another program typing through the server's XTEST keyboard on a thread of its own, as
// xdotool does while the program holds the typing: its requests wait while the program grabs
// the server. Its connection is made before the hold.
class OtherProgramTyping {
public:
    OtherProgramTyping()
        : m_display(XOpenDisplay(nullptr))
    {
    }
    ~OtherProgramTyping()
    {
        finish();
        if (m_display)
            XCloseDisplay(m_display);
    }
    OtherProgramTyping(const OtherProgramTyping &) = delete;
    OtherProgramTyping &operator=(const OtherProgramTyping &) = delete;

    bool isOpen() const { return m_display != nullptr; }

    // Starts typing `keys` (a key and whether it goes down), each sent and waited for alone.
    void type(std::vector<std::pair<KeySym, bool>> keys)
    {
        m_thread = std::thread([this, keys = std::move(keys)] {
            for (const auto &[keysym, down] : keys) {
                XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keysym), down,
                                  CurrentTime);
                XSync(m_display, False);
            }
        });
    }

    void finish()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    Display *m_display;
    std::thread m_thread;
};

// A key typed on a keyboard of the machine itself, which the server hands on whether or not a
// program grabs the server: typed here through the device of Xvfb's own keyboard on the
// connection given.
void typeOnTheMachinesKeyboard(Display *display, KeySym keysym)
{
    int count = 0;
    int id = 0;
    XIDeviceInfo *list = XIQueryDevice(display, XIAllDevices, &count);
    for (int i = 0; list && i < count; ++i) {
        if (list[i].use == XISlaveKeyboard && !QByteArray(list[i].name).contains("XTEST"))
            id = list[i].deviceid;
    }
    if (list)
        XIFreeDeviceInfo(list);
    ASSERT_NE(id, 0) << "the server has a keyboard of its own";
    XDevice *device = XOpenDevice(display, XID(id));
    ASSERT_NE(device, nullptr);
    const KeyCode keycode = XKeysymToKeycode(display, keysym);
    XTestFakeDeviceKeyEvent(display, device, keycode, True, nullptr, 0, CurrentTime);
    XTestFakeDeviceKeyEvent(display, device, keycode, False, nullptr, 0, CurrentTime);
    XCloseDevice(display, device);
}

TEST_F(X11KeyboardTest, KeysTypedWhileTheTypingIsHeldFollowThePostedOnesWithoutJoiningThem)
{
    startTarget("ab");
    putOnClipboard("X");
    // A key that reaches the window between the watch and the hold is told of; nothing is held.
    keyboard.watchTyping();
    tapKey(XK_c);
    EXPECT_EQ(keyboard.hold(), TypingHold::Outcome::keyCameFirst);
    EXPECT_FALSE(keyboard.isHolding());
    ASSERT_TRUE(targetReports("3:abc"));

    // Held: the modifier another program presses while the posted BackSpace and Ctrl+V go out
    // joins neither (a Ctrl would make the BackSpace a word delete, an Alt the paste a
    // Ctrl+Alt+V that pastes nothing), and what it types waits until the keyboards are given
    // back, then follows the paste.
    const struct {
        KeySym modifier;
        const char *pasted;
        const char *afterRelease;
    } rows[] = {{XK_Control_L, "3:abX", "4:abXD"}, {XK_Alt_L, "4:abXX", "5:abXXD"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(XKeysymToString(row.modifier));
        reports.clear();
        OtherProgramTyping other;
        ASSERT_TRUE(other.isOpen());
        ASSERT_TRUE(keyboard.openEventSource());
        keyboard.watchTyping();
        ASSERT_EQ(keyboard.hold(), TypingHold::Outcome::held);
        other.type({{row.modifier, true}});
        keyboard.postKeyEvent(VirtualKeyCode::deleteKey, 0, true);
        keyboard.postKeyEvent(VirtualKeyCode::deleteKey, 0, false);
        keyboard.postKeyEvent(VirtualKeyCode::v, EventFlag::command, true);
        keyboard.postKeyEvent(VirtualKeyCode::v, EventFlag::command, false);
        ASSERT_EQ(keyboard.letPostedKeysThrough(), TypingHold::Outcome::held);
        ASSERT_TRUE(targetReports(row.pasted)) << reports.join(u'|').toStdString();
        other.finish();
        for (const auto &[keysym, down] :
             std::vector<std::pair<KeySym, bool>>{{row.modifier, false},
                                                  {XK_Shift_L, true},
                                                  {XK_d, true},
                                                  {XK_d, false},
                                                  {XK_Shift_L, false}})
            fakeKey(keysym, down);
        test::processEventsUntil([] { return false; }, 0.2);
        EXPECT_EQ(reports.last(), row.pasted) << "nothing typed reached the window while held";
        keyboard.release();
        EXPECT_FALSE(keyboard.isHolding());
        EXPECT_TRUE(targetReports(row.afterRelease)) << reports.join(u'|').toStdString();
        EXPECT_EQ(keyboard.currentModifierFlags(), 0u) << "no key stays down";
    }
}

// A key typed in the moment before the hold grabs the server reached the window, and stops the
// replacement; one another program types in the moment after it waits and follows the posted
// keys. A key of the machine's own keyboard that comes in front of the posted ones (such keys
// do not wait for the server) has them taken back unseen: the text stays as typed.
TEST_F(X11KeyboardTest, AKeyJustBeforeTheHoldStopsItAndOneJustAfterFollowsThePostedKeys)
{
    startTarget("ab");
    beforeTheNextServerGrab = [this](Display *) { tapKey(XK_c); };
    keyboard.watchTyping();
    EXPECT_EQ(keyboard.hold(), TypingHold::Outcome::keyCameFirst);
    EXPECT_FALSE(keyboard.isHolding());
    ASSERT_TRUE(targetReports("3:abc")) << reports.join(u'|').toStdString();

    OtherProgramTyping other;
    ASSERT_TRUE(other.isOpen());
    afterTheNextKeyboardGrab = [&other](Display *) { other.type({{XK_d, true}, {XK_d, false}}); };
    ASSERT_TRUE(keyboard.openEventSource());
    keyboard.watchTyping();
    ASSERT_EQ(keyboard.hold(), TypingHold::Outcome::held);
    keyboard.postKeyEvent(VirtualKeyCode::deleteKey, 0, true);
    keyboard.postKeyEvent(VirtualKeyCode::deleteKey, 0, false);
    ASSERT_EQ(keyboard.letPostedKeysThrough(), TypingHold::Outcome::held);
    ASSERT_TRUE(targetReports("2:ab")) << reports.join(u'|').toStdString();
    other.finish();
    keyboard.release();
    EXPECT_TRUE(targetReports("3:abd")) << reports.join(u'|').toStdString();

    reports.clear();
    ASSERT_TRUE(keyboard.openEventSource());
    keyboard.watchTyping();
    ASSERT_EQ(keyboard.hold(), TypingHold::Outcome::held);
    beforeTheNextPostedKey = [](Display *display) { typeOnTheMachinesKeyboard(display, XK_e); };
    keyboard.postKeyEvent(VirtualKeyCode::deleteKey, 0, true);
    keyboard.postKeyEvent(VirtualKeyCode::deleteKey, 0, false);
    EXPECT_EQ(keyboard.letPostedKeysThrough(), TypingHold::Outcome::keyCameFirst);
    EXPECT_FALSE(keyboard.isHolding());
    EXPECT_TRUE(targetReports("4:abde")) << reports.join(u'|').toStdString();
    test::processEventsUntil([] { return false; }, 0.2);
    EXPECT_EQ(reports.last(), "4:abde") << "the posted BackSpace never reached the window";
    EXPECT_EQ(keyboard.currentModifierFlags(), 0u) << "no key stays down";
}

// A second master keyboard of the session (another person's, or a program that types through
// its own device), made for the test and given back at its end. Its keys go to its own focus.
class SecondMasterKeyboard {
public:
    explicit SecondMasterKeyboard(Display *display)
        : m_display(display)
    {
        XIAddMasterInfo add{XIAddMaster, const_cast<char *>("typist"), True, True};
        XIChangeHierarchy(display, reinterpret_cast<XIAnyHierarchyChangeInfo *>(&add), 1);
        XSync(display, False);
        int count = 0;
        XIDeviceInfo *list = XIQueryDevice(display, XIAllDevices, &count);
        for (int i = 0; list && i < count; ++i) {
            if (list[i].use == XIMasterKeyboard && qstrcmp(list[i].name, "typist keyboard") == 0)
                m_master = list[i].deviceid;
            else if (list[i].use == XISlaveKeyboard &&
                     qstrcmp(list[i].name, "typist XTEST keyboard") == 0)
                m_xtest = list[i].deviceid;
        }
        if (list)
            XIFreeDeviceInfo(list);
        if (m_xtest)
            m_device = XOpenDevice(display, XID(m_xtest));
    }

    ~SecondMasterKeyboard()
    {
        if (m_device)
            XCloseDevice(m_display, m_device);
        if (m_master) {
            XIRemoveMasterInfo removal{XIRemoveMaster, m_master, XIFloating, 0, 0};
            XIChangeHierarchy(m_display, reinterpret_cast<XIAnyHierarchyChangeInfo *>(&removal), 1);
            XSync(m_display, False);
        }
    }

    SecondMasterKeyboard(const SecondMasterKeyboard &) = delete;
    SecondMasterKeyboard &operator=(const SecondMasterKeyboard &) = delete;

    bool isOpen() const { return m_master && m_device; }

    // Types into the window that has the core keyboard's focus.
    void focusWhereTheCoreKeyboardIs()
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        XISetFocus(m_display, m_master, focus, CurrentTime);
        XSync(m_display, False);
    }

    void fakeKey(KeySym keysym, bool down)
    {
        XTestFakeDeviceKeyEvent(m_display, m_device, XKeysymToKeycode(m_display, keysym), down,
                                nullptr, 0, CurrentTime);
        XSync(m_display, False);
    }

    void tapKey(KeySym keysym)
    {
        fakeKey(keysym, true);
        fakeKey(keysym, false);
    }

private:
    Display *m_display;
    int m_master = 0;
    int m_xtest = 0;
    XDevice *m_device = nullptr;
};

// The hold covers every master keyboard, not only the one the program's own keys would have
// joined: a key typed on a second one during the replacement also waits and follows it.
TEST_F(X11KeyboardTest, KeysTypedOnASecondMasterKeyboardWhileHeldWaitAndFollowThePostedOnes)
{
    startTarget("ab");
    putOnClipboard("X");
    SecondMasterKeyboard typist(display);
    ASSERT_TRUE(typist.isOpen());
    typist.focusWhereTheCoreKeyboardIs();

    keyboard.watchTyping();
    typist.tapKey(XK_c);
    EXPECT_EQ(keyboard.hold(), TypingHold::Outcome::keyCameFirst);
    ASSERT_TRUE(targetReports("3:abc")) << reports.join(u'|').toStdString();

    ASSERT_TRUE(keyboard.openEventSource());
    keyboard.watchTyping();
    ASSERT_EQ(keyboard.hold(), TypingHold::Outcome::held);
    // The typist's connection waits while the program grabs the server: it types from a
    // thread of its own.
    std::thread typing([&typist] {
        for (const KeySym keysym : {XK_Shift_L, XK_e})
            typist.fakeKey(keysym, true);
        for (const KeySym keysym : {XK_e, XK_Shift_L})
            typist.fakeKey(keysym, false);
        typist.tapKey(XK_f);
    });
    keyboard.postKeyEvent(VirtualKeyCode::deleteKey, 0, true);
    keyboard.postKeyEvent(VirtualKeyCode::deleteKey, 0, false);
    keyboard.postKeyEvent(VirtualKeyCode::v, EventFlag::command, true);
    keyboard.postKeyEvent(VirtualKeyCode::v, EventFlag::command, false);
    ASSERT_EQ(keyboard.letPostedKeysThrough(), TypingHold::Outcome::held);
    ASSERT_TRUE(targetReports("3:abX")) << reports.join(u'|').toStdString();
    typing.join();
    test::processEventsUntil([] { return false; }, 0.2);
    EXPECT_EQ(reports.last(), "3:abX") << "nothing typed reached the window while held";
    keyboard.release();
    EXPECT_TRUE(targetReports("5:abXEf")) << reports.join(u'|').toStdString();
    EXPECT_EQ(keyboard.currentModifierFlags(), 0u) << "no key stays down";
}

} // namespace
} // namespace pellora
