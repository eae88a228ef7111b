// Key posting on a real X server: the modifier state read from the server, and Ctrl+V,
// BackSpace and Left posted through XTEST into a window of another process, which pastes
// what the clipboard holds; and the typing held meanwhile.
#include "platform/keyboard/X11Keyboard.h"
#include "platform/clock/Scheduler.h"
#include "platform/keyboard/X11KeyMap.h"
#include "platform/permissions/X11PermissionProvider.h"
#include "services/KeyEventPaster.h"
#include "services/KeyStrokePoster.h"
#include "support/EventLoop.h"
#include "support/KeyboardLayouts.h"
#include "support/KeyboardState.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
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

// The moments right before the program grabs the server, right after it grabs a keyboard,
// right before it posts a key and right before it lets a held keyboard go on, made to come at
// will: the test program's XGrabServer, XIGrabDevice, XTestFakeKeyEvent and XIAllowEvents stand
// in front of the library's and run what the test put here around the real one, once. Each is
// given the program's own connection.
namespace {
std::function<void(Display *)> beforeTheNextServerGrab;
std::function<void(Display *)> afterTheNextKeyboardGrab;
std::function<void(Display *)> beforeTheNextPostedKey;
// How many posted keys go out before beforeTheNextPostedKey runs.
int postedKeysBeforeTheHook = 0;
std::function<void(Display *)> beforeTheNextReplay;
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
    if (beforeTheNextPostedKey && postedKeysBeforeTheHook-- == 0) {
        if (const auto before = std::exchange(beforeTheNextPostedKey, {}))
            before(display);
    }
    return real(display, keycode, down, delay);
}

extern "C" int XIAllowEvents(Display *display, int device, int mode, Time time)
{
    static const auto real =
        reinterpret_cast<decltype(&XIAllowEvents)>(dlsym(RTLD_NEXT, "XIAllowEvents"));
    if (mode == XIReplayDevice) {
        if (const auto before = std::exchange(beforeTheNextReplay, {}))
            before(display);
    }
    return real(display, device, mode, time);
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

    // Starts the editor of another process holding `text` and waits until it has the focus; on
    // the server named `server` (none: the test's own).
    void startTarget(const QString &text, const QString &server = {})
    {
        QObject::connect(&target, &QProcess::readyReadStandardOutput, [this] {
            while (target.canReadLine())
                reports.push_back(QString::fromUtf8(target.readLine()).trimmed());
        });
        target.setProcessEnvironment(environmentOn(server));
        target.start(PELLORA_PASTE_TARGET, {text});
        ASSERT_TRUE(target.waitForStarted(5000));
        ASSERT_TRUE(test::processEventsUntil([this] { return reports.contains("focused"); }, 10))
            << "the paste target never got the keyboard focus";
    }

    // Makes xclip own the clipboard with `text` until the test ends; on the server `on` (the
    // test's own by default) named `server`.
    void putOnClipboard(const QByteArray &text, Display *on = nullptr, const QString &server = {})
    {
        on = on ? on : display;
        const Atom clipboard = XInternAtom(on, "CLIPBOARD", False);
        clipboardOwner.setProcessEnvironment(environmentOn(server));
        clipboardOwner.start("xclip", {"-selection", "clipboard", "-quiet"});
        ASSERT_TRUE(clipboardOwner.waitForStarted(5000));
        clipboardOwner.write(text);
        clipboardOwner.closeWriteChannel();
        ASSERT_TRUE(
            test::processEventsUntil([&] { return XGetSelectionOwner(on, clipboard) != 0; }, 5));
    }

    static QProcessEnvironment environmentOn(const QString &server)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!server.isEmpty())
            environment.insert(u"DISPLAY"_qs, server);
        return environment;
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

// The server's own keyboard (none: 0): the keyboard device that is no XTEST device.
int machinesKeyboard(Display *display)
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
    return id;
}

// Keys typed on a keyboard of the machine itself, which the server hands on whether or not a
// program grabs the server: typed here through the device of Xvfb's own keyboard on the
// connection given, each pressed (true) or let go.
void typeOnTheMachinesKeyboard(Display *display, std::vector<std::pair<KeySym, bool>> keys)
{
    const int id = machinesKeyboard(display);
    ASSERT_NE(id, 0) << "the server has a keyboard of its own";
    XDevice *device = XOpenDevice(display, XID(id));
    ASSERT_NE(device, nullptr);
    for (const auto &[keysym, down] : keys)
        XTestFakeDeviceKeyEvent(display, device, XKeysymToKeycode(display, keysym), down, nullptr,
                                0, CurrentTime);
    XCloseDevice(display, device);
}

void typeOnTheMachinesKeyboard(Display *display, KeySym keysym)
{
    typeOnTheMachinesKeyboard(display, {{keysym, true}, {keysym, false}});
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
        keyboard.beginPostedKeys();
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
// keys.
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
    keyboard.beginPostedKeys();
    keyboard.postKeyEvent(VirtualKeyCode::deleteKey, 0, true);
    keyboard.postKeyEvent(VirtualKeyCode::deleteKey, 0, false);
    ASSERT_EQ(keyboard.letPostedKeysThrough(), TypingHold::Outcome::held);
    ASSERT_TRUE(targetReports("2:ab")) << reports.join(u'|').toStdString();
    other.finish();
    keyboard.release();
    EXPECT_TRUE(targetReports("3:abd")) << reports.join(u'|').toStdString();
}

// The Shift of a capital typed on while the replacement waits is taken off the held keyboard to
// follow the paste, and the server counts it down from then on: it joins none of the posted
// keys (Ctrl+Shift+V pastes nothing), and the capital still comes out a capital after the
// paste, with the keys after it as typed, whichever keyboard typed it.
TEST_F(X11KeyboardTest, AShiftTypedOnWhileHeldJoinsNoPostedKeyAndStaysWithItsCapital)
{
    startTarget("ab");
    putOnClipboard("X");
    const struct {
        const char *keyboard;
        std::function<void(std::vector<std::pair<KeySym, bool>>)> type;
    } rows[] = {{"another program's XTEST keys",
                 [this](std::vector<std::pair<KeySym, bool>> keys) {
                     for (const auto &[keysym, down] : keys)
                         fakeKey(keysym, down);
                 }},
                {"the machine's keyboard", [this](std::vector<std::pair<KeySym, bool>> keys) {
                     typeOnTheMachinesKeyboard(display, std::move(keys));
                     XSync(display, False);
                 }}};
    QString text = u"ab"_qs;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.keyboard);
        ASSERT_TRUE(keyboard.openEventSource());
        keyboard.watchTyping();
        ASSERT_EQ(keyboard.hold(), TypingHold::Outcome::held);
        // Waits in the held keyboard, in front of the posted keys.
        row.type({{XK_Shift_L, true}});
        keyboard.beginPostedKeys();
        for (const bool down : {true, false})
            keyboard.postKeyEvent(VirtualKeyCode::deleteKey, 0, down);
        for (const bool down : {true, false})
            keyboard.postKeyEvent(VirtualKeyCode::v, EventFlag::command, down);
        ASSERT_EQ(keyboard.letPostedKeysThrough(), TypingHold::Outcome::held);
        text.chop(1);
        text += u'X';
        ASSERT_TRUE(targetReports(QString::number(text.size()) + u':' + text))
            << reports.join(u'|').toStdString();
        row.type({{XK_d, true}, {XK_d, false}, {XK_Shift_L, false}, {XK_e, true}, {XK_e, false}});
        keyboard.release();
        text += u"De"_qs;
        EXPECT_TRUE(targetReports(QString::number(text.size()) + u':' + text))
            << reports.join(u'|').toStdString();
        EXPECT_EQ(keyboard.currentModifierFlags(), 0u) << "no key stays down";
    }
}

// On a German layout @ is AltGr+Q, and a typist may still hold AltGr when the word that ends with
// it is replaced, or press it again while the replacement waits. Either way AltGr (the third
// level: Mod5) joins none of the posted keys, for a window takes Ctrl+AltGr+V as another key than
// the paste. Held since the word, the server counts it down again after them, as the finger
// still holds it: a key typed then gets its third level, and the finger's release lets go of it.
TEST_F(X11KeyboardTest, AnAltGrHeldAsAWordIsReplacedJoinsNoPostedKeyAndStaysDown)
{
    const test::KeyboardLayoutSwitch german{u"de"_qs};
    ASSERT_TRUE(german.isSwitched());
    const KeyCode altGr = XKeysymToKeycode(display, XK_ISO_Level3_Shift);
    ASSERT_NE(altGr, 0);
    const auto isAltGrDown = [&] { return X11KeyMap(display).isDown(altGr); };
    startTarget("");
    putOnClipboard("snippet");
    using Keys = std::vector<std::pair<KeySym, bool>>;
    struct Row {
        const char *name;
        std::function<void(Keys)> type;
        bool pressedWhileHeld; // else held since the word ended
    };
    const auto typeThroughXTest = [this](Keys keys) {
        for (const auto &[keysym, down] : keys)
            fakeKey(keysym, down);
    };
    const auto typeOnTheMachines = [this](Keys keys) {
        typeOnTheMachinesKeyboard(display, std::move(keys));
        XSync(display, False);
    };
    // The machine's keyboard comes last: the XTEST keyboard that pressed its AltGr again keeps
    // it down until the program's next keys, and drops another program's press of it until then.
    const Row rows[] = {{"another program's XTEST keys, since the word", typeThroughXTest, false},
                        {"another program's XTEST keys, while held", typeThroughXTest, true},
                        {"the machine's keyboard, since the word", typeOnTheMachines, false},
                        {"the machine's keyboard, while held", typeOnTheMachines, true}};
    const auto letGoOfAltGr = qScopeGuard([&] {
        for (const Row &row : rows)
            row.type({{XK_ISO_Level3_Shift, false}});
    });
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        reports.clear();
        row.type({{XK_x, true},
                  {XK_x, false},
                  {XK_ISO_Level3_Shift, true},
                  {XK_q, true},
                  {XK_q, false},
                  {XK_space, true},
                  {XK_space, false}});
        if (row.pressedWhileHeld)
            row.type({{XK_ISO_Level3_Shift, false}});
        ASSERT_TRUE(targetReports("3:x@")) << reports.join(u'|').toStdString(); // and the space

        ASSERT_TRUE(keyboard.openEventSource());
        keyboard.watchTyping();
        ASSERT_EQ(keyboard.hold(), TypingHold::Outcome::held);
        // Waits in the held keyboard, in front of the posted keys.
        if (row.pressedWhileHeld)
            row.type({{XK_ISO_Level3_Shift, true}, {XK_q, true}, {XK_q, false}});
        keyboard.beginPostedKeys();
        for (int i = 0; i < 3; ++i) {
            for (const bool down : {true, false})
                keyboard.postKeyEvent(VirtualKeyCode::deleteKey, 0, down);
        }
        for (const bool down : {true, false})
            keyboard.postKeyEvent(VirtualKeyCode::v, EventFlag::command, down);
        ASSERT_EQ(keyboard.letPostedKeysThrough(), TypingHold::Outcome::held);
        ASSERT_TRUE(targetReports("7:snippet")) << reports.join(u'|').toStdString();
        keyboard.release();
        if (row.pressedWhileHeld) {
            // Its @ follows the paste, and the finger lets go.
            ASSERT_TRUE(targetReports("8:snippet@")) << reports.join(u'|').toStdString();
            row.type({{XK_ISO_Level3_Shift, false}, {XK_q, true}, {XK_q, false}});
        } else {
            EXPECT_TRUE(isAltGrDown()) << "the finger still holds it";
            row.type({{XK_q, true},
                      {XK_q, false},
                      {XK_ISO_Level3_Shift, false},
                      {XK_q, true},
                      {XK_q, false}});
        }
        const QString typedOn = u"snippet@q"_qs;
        EXPECT_TRUE(targetReports(QString::number(typedOn.size()) + u':' + typedOn))
            << reports.join(u'|').toStdString();
        EXPECT_TRUE(test::noKeyIsDown()) << "nothing stays down once the finger has let go";
        test::processEventsUntil([] { return false; }, 0.2);
        EXPECT_EQ(reports.last(), QString::number(typedOn.size()) + u':' + typedOn)
            << "no key typed twice: " << reports.join(u'|').toStdString();
        // The next row starts from an empty field.
        for (qsizetype i = 0; i < typedOn.size(); ++i)
            tapKey(XK_BackSpace);
        ASSERT_TRUE(targetReports("0:")) << reports.join(u'|').toStdString();
    }
}

// A Ctrl held on the machine's keyboard when the typing is held joins no posted key (Ctrl+BackSpace
// would erase a word), and is down again after them as the finger still holds it: pressed again
// through the XTEST keyboard, which the finger's release does not reach. The program lets go of
// it there before its next keys, or their own Ctrl would be dropped as already down, and the
// next paste would type a v.
TEST_F(X11KeyboardTest, ACtrlOfTheMachinesKeyboardHeldThroughARunLeavesTheNextPasteAPaste)
{
    startTarget("one two");
    putOnClipboard("X");
    typeOnTheMachinesKeyboard(display, {{XK_Control_L, true}});
    XSync(display, False);
    const auto letGo = qScopeGuard([this] {
        typeOnTheMachinesKeyboard(display, {{XK_Control_L, false}});
        fakeKey(XK_Control_L, false);
    });
    ASSERT_TRUE(keyboard.openEventSource());
    keyboard.watchTyping();
    ASSERT_EQ(keyboard.hold(), TypingHold::Outcome::held);
    keyboard.beginPostedKeys();
    for (const bool down : {true, false})
        keyboard.postKeyEvent(VirtualKeyCode::deleteKey, 0, down);
    ASSERT_EQ(keyboard.letPostedKeysThrough(), TypingHold::Outcome::held);
    keyboard.release();
    EXPECT_TRUE(targetReports("6:one tw")) << reports.join(u'|').toStdString();
    EXPECT_EQ(keyboard.currentModifierFlags(), EventFlag::command) << "the finger still holds it";

    typeOnTheMachinesKeyboard(display, {{XK_Control_L, false}});
    XSync(display, False);
    EXPECT_EQ(keyboard.currentModifierFlags(), 0u);
    ASSERT_TRUE(keyboard.openEventSource());
    for (const bool down : {true, false})
        keyboard.postKeyEvent(VirtualKeyCode::v, EventFlag::command, down);
    EXPECT_TRUE(targetReports("7:one twX")) << reports.join(u'|').toStdString();
    EXPECT_TRUE(test::noKeyIsDown());
}

// Keys of the machine's own keyboard are not requests: they come between the program's requests
// whenever they come, even while it grabs the server, in front of the posted keys or among
// them. Wherever one comes, the posted keys reach the window first, all together, and the
// user's keys follow in their order: none is erased, none is lost.
// A key of the machine's keyboard that comes right behind the posted keys, as they are let
// through, waits with the rest until the keyboards are given back: a window that takes a paste
// some time after its key would otherwise put it in front of the paste.
TEST_F(X11KeyboardTest, AKeyOfTheMachinesKeyboardRightBehindThePostedOnesWaitsForTheRelease)
{
    startTarget("ab");
    putOnClipboard("X");
    ASSERT_TRUE(keyboard.openEventSource());
    keyboard.watchTyping();
    ASSERT_EQ(keyboard.hold(), TypingHold::Outcome::held);
    keyboard.beginPostedKeys();
    beforeTheNextReplay = [](Display *display) { typeOnTheMachinesKeyboard(display, XK_e); };
    for (const bool down : {true, false})
        keyboard.postKeyEvent(VirtualKeyCode::deleteKey, 0, down);
    for (const bool down : {true, false})
        keyboard.postKeyEvent(VirtualKeyCode::v, EventFlag::command, down);
    ASSERT_EQ(keyboard.letPostedKeysThrough(), TypingHold::Outcome::held);
    ASSERT_TRUE(targetReports("2:aX")) << reports.join(u'|').toStdString();
    test::processEventsUntil([] { return false; }, 0.2);
    EXPECT_EQ(reports.last(), "2:aX") << reports.join(u'|').toStdString();
    keyboard.release();
    EXPECT_TRUE(targetReports("3:aXe")) << reports.join(u'|').toStdString();
    EXPECT_EQ(keyboard.currentModifierFlags(), 0u) << "no key stays down";
}

TEST_F(X11KeyboardTest, KeysOfTheMachinesKeyboardAmongThePostedOnesFollowThemAndAreNeverErased)
{
    startTarget("abc");
    putOnClipboard("X");
    struct Row {
        const char *name;
        int postedKeysBefore; // of BackSpace, BackSpace, Ctrl+V: eight events
        const char *text;
    };
    const Row rows[] = {{"in front of them", 0, "3:aXe"},
                        {"between the two BackSpaces", 2, "3:aXe"},
                        {"inside the paste chord, Ctrl down", 5, "3:aXe"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        reports.clear();
        ASSERT_TRUE(keyboard.openEventSource());
        keyboard.watchTyping();
        ASSERT_EQ(keyboard.hold(), TypingHold::Outcome::held);
        keyboard.beginPostedKeys();
        postedKeysBeforeTheHook = row.postedKeysBefore;
        beforeTheNextPostedKey = [](Display *display) { typeOnTheMachinesKeyboard(display, XK_e); };
        keyboard.postKeyEvent(VirtualKeyCode::deleteKey, 0, true);
        keyboard.postKeyEvent(VirtualKeyCode::deleteKey, 0, false);
        keyboard.postKeyEvent(VirtualKeyCode::deleteKey, 0, true);
        keyboard.postKeyEvent(VirtualKeyCode::deleteKey, 0, false);
        keyboard.postKeyEvent(VirtualKeyCode::v, EventFlag::command, true);
        keyboard.postKeyEvent(VirtualKeyCode::v, EventFlag::command, false);
        EXPECT_EQ(keyboard.letPostedKeysThrough(), TypingHold::Outcome::held);
        keyboard.release();
        EXPECT_FALSE(keyboard.isHolding());
        EXPECT_TRUE(targetReports(row.text)) << reports.join(u'|').toStdString();
        test::processEventsUntil([] { return false; }, 0.2);
        EXPECT_EQ(reports.last(), row.text) << reports.join(u'|').toStdString();
        EXPECT_EQ(keyboard.currentModifierFlags(), 0u) << "no key stays down";
        // The next row starts from "abc" again.
        beforeTheNextPostedKey = {};
        for (const KeySym keysym : {XK_BackSpace, XK_BackSpace, XK_BackSpace, XK_a, XK_b, XK_c})
            tapKey(keysym);
        ASSERT_TRUE(targetReports("3:abc")) << reports.join(u'|').toStdString();
    }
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
    keyboard.beginPostedKeys();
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

// An X server nested in a window of the test's own, as Xephyr runs one: keys typed into that
// window (here through XTEST on the outer server) reach the nested server as the input of its
// own keyboard, which no grab of the nested server holds up, just as a keyboard of the machine
// reaches a desktop's server.
class NestedServer {
public:
    explicit NestedServer(Display *outer)
        : m_outer(outer)
    {
        for (int number = 61; number < 90 && m_name.isEmpty(); ++number) {
            if (!QFile::exists(u"/tmp/.X11-unix/X"_qs + QString::number(number)))
                m_name = u":"_qs + QString::number(number);
        }
        m_server.start(u"Xephyr"_qs, {m_name, u"-screen"_qs, u"640x400"_qs, u"-nolisten"_qs,
                                      u"tcp"_qs, u"-ac"_qs});
        if (!m_server.waitForStarted(5000))
            return;
        test::processEventsUntil(
            [this] {
                m_display = XOpenDisplay(m_name.toLatin1().constData());
                return m_display != nullptr;
            },
            10);
        if (!m_display)
            return;
        // The outer server's keyboard goes to the nested server's window.
        test::processEventsUntil([this] { return focusTheWindow(); }, 10);
    }

    ~NestedServer()
    {
        if (m_display)
            XCloseDisplay(m_display);
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
    }

    NestedServer(const NestedServer &) = delete;
    NestedServer &operator=(const NestedServer &) = delete;

    bool isRunning() const { return m_display && m_focused; }
    const QString &name() const { return m_name; }
    Display *display() const { return m_display; }

    // Presses or lets go of a key of the nested server's keyboard, and waits (on `connection`,
    // the one that may hold the nested server grabbed) until that server has taken it in.
    void pressOnItsKeyboard(Display *connection, KeySym keysym, bool down)
    {
        const KeyCode keycode = XKeysymToKeycode(m_outer, keysym);
        XTestFakeKeyEvent(m_outer, keycode, down, CurrentTime);
        XSync(m_outer, False);
        waitUntilItsKeyboardHas(connection, keycode, down);
    }

    void typeOnItsKeyboard(Display *connection, KeySym keysym)
    {
        for (const bool down : {true, false})
            pressOnItsKeyboard(connection, keysym, down);
    }

private:
    bool focusTheWindow()
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_outer, DefaultRootWindow(m_outer), &root, &parent, &children, &count))
            return false;
        std::vector<Window> windows(children, children + count);
        if (children)
            XFree(children);
        // The window manager may have put it in a frame: it is looked for one level down too.
        for (std::size_t i = 0; i < windows.size() && !m_focused; ++i) {
            char *name = nullptr;
            XWindowAttributes attributes{};
            if (XFetchName(m_outer, windows[i], &name) && name &&
                QByteArray(name).startsWith("Xephyr") &&
                XGetWindowAttributes(m_outer, windows[i], &attributes) &&
                attributes.map_state == IsViewable) {
                XSetInputFocus(m_outer, windows[i], RevertToPointerRoot, CurrentTime);
                XSync(m_outer, False);
                m_focused = true;
            }
            if (name)
                XFree(name);
            if (i < count) {
                Window *grandchildren = nullptr;
                unsigned int more = 0;
                if (XQueryTree(m_outer, windows[i], &root, &parent, &grandchildren, &more)) {
                    windows.insert(windows.end(), grandchildren, grandchildren + more);
                    if (grandchildren)
                        XFree(grandchildren);
                }
            }
        }
        return m_focused;
    }

    static void waitUntilItsKeyboardHas(Display *connection, KeyCode keycode, bool down)
    {
        const int id = machinesKeyboard(connection);
        ASSERT_NE(id, 0);
        XDevice *device = XOpenDevice(connection, XID(id));
        ASSERT_NE(device, nullptr);
        const bool reached = test::processEventsUntil(
            [&] {
                XDeviceState *state = XQueryDeviceState(connection, device);
                bool isDown = false;
                auto *item = state ? state->data : nullptr;
                for (int i = 0; state && i < state->num_classes; ++i) {
                    if (item->c_class == KeyClass) {
                        const auto *keys = reinterpret_cast<XKeyState *>(item);
                        isDown = keys->keys[keycode / 8] & (1 << (keycode % 8));
                    }
                    item = reinterpret_cast<XInputClass *>(reinterpret_cast<char *>(item) +
                                                           item->length);
                }
                if (state)
                    XFreeDeviceState(state);
                return isDown == down;
            },
            5);
        XCloseDevice(connection, device);
        EXPECT_TRUE(reached) << "the nested server never took the key in";
    }

    Display *m_outer;
    QProcess m_server;
    QString m_name;
    Display *m_display = nullptr;
    bool m_focused = false;
};

// The same on a nested server whose keyboard is the outer server's input: keys of that
// keyboard come in front of the posted ones or among them while the program grabs the server,
// and still none is erased, each follows the snippet; also one still held when the posted keys
// go out (its press is taken, its release has not come yet).
TEST_F(X11KeyboardTest, KeysOfARealKeyboardAmongThePostedOnesFollowThemAndAreNeverErased)
{
    NestedServer nested(display);
    ASSERT_TRUE(nested.isRunning()) << "Xephyr did not come up";
    X11Keyboard nestedKeyboard(nested.name().toLatin1());
    ASSERT_TRUE(nestedKeyboard.isAvailable());
    startTarget("abc", nested.name());
    putOnClipboard("X", nested.display(), nested.name());
    const struct {
        int postedKeysBefore;
        bool heldOn;
    } rows[] = {{0, false}, {2, false}, {5, false}, {2, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.postedKeysBefore << (row.heldOn ? " held" : ""));
        reports.clear();
        ASSERT_TRUE(nestedKeyboard.openEventSource());
        nestedKeyboard.watchTyping();
        ASSERT_EQ(nestedKeyboard.hold(), TypingHold::Outcome::held);
        nestedKeyboard.beginPostedKeys();
        postedKeysBeforeTheHook = row.postedKeysBefore;
        beforeTheNextPostedKey = [&nested, &row](Display *connection) {
            if (row.heldOn)
                nested.pressOnItsKeyboard(connection, XK_e, true);
            else
                nested.typeOnItsKeyboard(connection, XK_e);
        };
        for (const bool down : {true, false})
            nestedKeyboard.postKeyEvent(VirtualKeyCode::deleteKey, 0, down);
        for (const bool down : {true, false})
            nestedKeyboard.postKeyEvent(VirtualKeyCode::deleteKey, 0, down);
        for (const bool down : {true, false})
            nestedKeyboard.postKeyEvent(VirtualKeyCode::v, EventFlag::command, down);
        EXPECT_EQ(nestedKeyboard.letPostedKeysThrough(), TypingHold::Outcome::held);
        if (row.heldOn)
            nested.pressOnItsKeyboard(nested.display(), XK_e, false);
        nestedKeyboard.release();
        EXPECT_TRUE(targetReports("3:aXe")) << reports.join(u'|').toStdString();
        test::processEventsUntil([] { return false; }, 0.2);
        EXPECT_EQ(reports.last(), "3:aXe") << reports.join(u'|').toStdString();
        beforeTheNextPostedKey = {};
        for (const KeySym keysym : {XK_BackSpace, XK_BackSpace, XK_BackSpace, XK_a, XK_b, XK_c})
            nested.typeOnItsKeyboard(nested.display(), keysym);
        ASSERT_TRUE(targetReports("3:abc")) << reports.join(u'|').toStdString();
    }
}

} // namespace
} // namespace pellora
