#include "platform/keyboard/X11Keyboard.h"

#include "platform/keyboard/PostedKeyEventLedger.h"
#include "platform/keyboard/X11KeyLocator.h"
#include "platform/keyboard/X11ModifierMap.h"
#include "platform/keyboard/X11ServerErrors.h"
#include "platform/xconnection/X11ConnectionLoss.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// Xlib defines None, Bool and Status as macros: it comes after every C++ header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace pellora {

namespace {

class KeyMap {
public:
    KeyMap() = default; // nothing down
    explicit KeyMap(Display *display) { XQueryKeymap(display, m_keys.data()); }
    bool isDown(KeyCode keycode) const { return m_keys[keycode / 8] & (1 << (keycode % 8)); }
    void set(KeyCode keycode, bool down)
    {
        const auto bit = static_cast<char>(1 << (keycode % 8));
        m_keys[keycode / 8] =
            static_cast<char>(down ? m_keys[keycode / 8] | bit : m_keys[keycode / 8] & ~bit);
    }

private:
    std::array<char, 32> m_keys{};
};

std::vector<XIDeviceInfo> devices(Display *display)
{
    int count = 0;
    XIDeviceInfo *list = XIQueryDevice(display, XIAllDevices, &count);
    std::vector<XIDeviceInfo> copied(list, list + (list ? count : 0));
    // Only ids, uses and attachments are kept: the names go with the list.
    for (XIDeviceInfo &device : copied) {
        device.name = nullptr;
        device.classes = nullptr;
        device.num_classes = 0;
    }
    if (list)
        XIFreeDeviceInfo(list);
    return copied;
}

// The keyboard the program's keys go through (the server's core keyboard, the one that goes with
// the program's pointer) and the XTEST keyboard under it that posts them.
struct CoreKeyboard {
    int master = 0;
    int xtest = 0;

    static std::optional<CoreKeyboard> find(Display *display)
    {
        int pointer = 0;
        if (!XIGetClientPointer(display, None, &pointer))
            return std::nullopt;
        CoreKeyboard core;
        int count = 0;
        XIDeviceInfo *list = XIQueryDevice(display, XIAllDevices, &count);
        for (int i = 0; list && i < count; ++i) {
            if (list[i].use == XIMasterPointer && list[i].deviceid == pointer)
                core.master = list[i].attachment;
        }
        const std::string_view suffix = " XTEST keyboard";
        for (int i = 0; list && i < count; ++i) {
            const std::string_view name = list[i].name ? list[i].name : "";
            if (list[i].use == XISlaveKeyboard && list[i].attachment == core.master &&
                name.ends_with(suffix))
                core.xtest = list[i].deviceid;
        }
        if (list)
            XIFreeDeviceInfo(list);
        if (!core.master || !core.xtest)
            return std::nullopt;
        return core;
    }
};

} // namespace

struct X11Keyboard::Connection {
    Display *display = nullptr;
    PostedKeyEventLedger *ledger = nullptr;
    // Modifier keys pressed to complete a chord, let go again after its key-up.
    std::vector<KeyCode> pressedForChord;
    // The chord's own key while it is down.
    std::optional<KeyCode> chordKey;
    // Which keys are modifiers and where each key is, read when a sequence opens its event
    // source: a burst of strokes pays one round trip to the server per key-down, not five. A
    // replaced keyword's erasing follows the last look at the keys the user typed, and each
    // round trip before its first stroke is time for a key typed on to slip in and be erased.
    std::optional<X11ModifierMap> modifierMap;
    std::optional<X11KeyLocator> locator;
    // The keys held, read at the first key-down of a burst and then followed through the
    // events posted, so that the strokes of a burst go out without waiting for the server:
    // a key the user types meanwhile cannot come between them.
    std::optional<KeyMap> keysDown;

    // Holding the user's typing: see TypingHold. The server's own order does the work. While
    // the program grabs the server, no other program's request is served, so a key another
    // program types (through XTEST, as every program that types does) cannot come between the
    // last look at the typing and the posted keys. A master keyboard grabbed in synchronous mode
    // stops where it is: the keys typed on it wait in the server, in their order, and go to the
    // window in front when the grab ends, as if they were typed then. No input device is added:
    // programs that follow one keyboard only (Chromium) or set a cursor on every pointer (GTK)
    // see the session's devices unchanged.
    int xiOpcode = -1; // 0: the server has no XInput 2.2
    bool watching = false;
    bool serverGrabbed = false;
    std::optional<CoreKeyboard> core;
    // The master keyboards stopped by a synchronous grab.
    std::vector<int> stopped;
    // The core keyboard grabbed so that the keys typed on it come to the program instead, which
    // types them itself when it lets go.
    bool keysSetAside = false;
    struct TypedKey {
        KeyCode keycode;
        bool down;
        int source; // the device that typed it
    };
    std::vector<TypedKey> typedWhileHeld;

    bool isHolding() const { return !stopped.empty() || keysSetAside; }
    bool isCoreStopped() const
    {
        return core && std::ranges::find(stopped, core->master) != stopped.end();
    }

    bool hasInput2()
    {
        if (xiOpcode < 0) {
            int event = 0, error = 0, major = 2, minor = 2;
            xiOpcode = XQueryExtension(display, "XInputExtension", &xiOpcode, &event, &error) &&
                               XIQueryVersion(display, &major, &minor) == Success &&
                               (major > 2 || (major == 2 && minor >= 2))
                           ? xiOpcode
                           : 0;
        }
        return xiOpcode > 0;
    }

    void selectRawKeyPresses(bool on)
    {
        std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
        if (on)
            XISetMask(bits.data(), XI_RawKeyPress);
        // From every device, not only the masters: a master stopped by a grab passes its own
        // raw events on only when it goes again, but the device under it tells at once.
        XIEventMask mask{XIAllDevices, static_cast<int>(bits.size()), bits.data()};
        XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    }

    // Reads every event that has arrived. Returns whether a key was pressed on any keyboard
    // since the last read; the keys the grabs brought are kept in typedWhileHeld. Raw events
    // ignore grabs: a key that waits in a stopped keyboard is told of too.
    bool readEvents()
    {
        bool keyPressed = false;
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            XGenericEventCookie *cookie = &event.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != xiOpcode ||
                !XGetEventData(display, cookie))
                continue;
            if (cookie->evtype == XI_RawKeyPress) {
                keyPressed = true;
            } else if (cookie->evtype == XI_KeyPress || cookie->evtype == XI_KeyRelease) {
                const auto *key = static_cast<const XIDeviceEvent *>(cookie->data);
                typedWhileHeld.push_back({static_cast<KeyCode>(key->detail),
                                          cookie->evtype == XI_KeyPress, key->sourceid});
            }
            XFreeEventData(display, cookie);
        }
        return keyPressed;
    }

    bool grabKeyboard(int device, int mode)
    {
        std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
        XISetMask(bits.data(), XI_KeyPress);
        XISetMask(bits.data(), XI_KeyRelease);
        XIEventMask mask{device, static_cast<int>(bits.size()), bits.data()};
        X11ServerErrorTrap trap(display);
        const Status status = XIGrabDevice(display, device, DefaultRootWindow(display), CurrentTime,
                                           None, mode, XIGrabModeAsync, False, &mask);
        return trap.sync() == 0 && status == GrabSuccess;
    }

    void grabServer()
    {
        if (!serverGrabbed)
            XGrabServer(display);
        serverGrabbed = true;
    }

    void ungrabServer()
    {
        if (serverGrabbed)
            XUngrabServer(display);
        serverGrabbed = false;
        XFlush(display);
    }

    void watchTyping()
    {
        if (watching || !hasInput2())
            return;
        readEvents();
        selectRawKeyPresses(true);
        XSync(display, False);
        readEvents();
        watching = true;
    }

    TypingHold::Outcome hold()
    {
        if (!watching || isHolding())
            return TypingHold::Outcome::unavailable;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        core = CoreKeyboard::find(display);
        if (!core || focus == None || focus == PointerRoot) {
            endWatch();
            return TypingHold::Outcome::unavailable;
        }
        // The master keyboards are stopped, not the devices that type through them: a slave
        // grabbed on its own is cut off from its master, which then never hears of a key let
        // go meanwhile (the space that ended the word, say).
        std::vector<int> keyboards;
        for (const XIDeviceInfo &device : devices(display)) {
            if (device.use == XIMasterKeyboard)
                keyboards.push_back(device.deviceid);
        }
        grabServer();
        bool refused = false;
        for (const int keyboard : keyboards) {
            if (grabKeyboard(keyboard, XIGrabModeSync))
                stopped.push_back(keyboard);
            else
                refused = true;
        }
        // Any key since the watch reached the window, or waits in front of the keys to be
        // posted: either way they would erase it.
        const bool keyCameFirst = readEvents();
        if (refused || !isCoreStopped() || keyCameFirst) {
            release();
            return keyCameFirst ? TypingHold::Outcome::keyCameFirst
                                : TypingHold::Outcome::unavailable;
        }
        keysDown.reset();
        return TypingHold::Outcome::held;
    }

    TypingHold::Outcome letPostedKeysThrough()
    {
        if (!serverGrabbed || !isCoreStopped())
            return isHolding() ? TypingHold::Outcome::held : TypingHold::Outcome::unavailable;
        // The first key waiting in the core keyboard is handed to the program alone. Only the
        // program posts through XTEST while it grabs the server, so a key from the XTEST
        // keyboard is its own, and then no key of the user's waits in front of the posted ones.
        typedWhileHeld.clear();
        XIAllowEvents(display, core->master, XISyncDevice, CurrentTime);
        XSync(display, False);
        readEvents();
        if (!typedWhileHeld.empty() && typedWhileHeld.front().source == core->xtest) {
            typedWhileHeld.clear();
            // The grab ends and that key goes to the window as if no grab had taken it; the
            // rest of the posted keys follow it. Stopped again at once, the keyboard keeps the
            // user's next keys until release().
            XIAllowEvents(display, core->master, XIReplayDevice, CurrentTime);
            if (!grabKeyboard(core->master, XIGrabModeSync))
                std::erase(stopped, core->master);
            ungrabServer();
            return TypingHold::Outcome::held;
        }
        // A key the user typed on a keyboard of the machine came in front of them (such keys
        // do not wait for the server's grab). The posted keys are taken back before the window
        // sees them, and the user's keys follow the keyword as typed.
        const bool userKeyFirst = !typedWhileHeld.empty();
        takeWaitingKeys();
        std::erase_if(typedWhileHeld,
                      [&](const TypedKey &key) { return key.source == core->xtest; });
        release();
        return userKeyFirst ? TypingHold::Outcome::keyCameFirst : TypingHold::Outcome::unavailable;
    }

    // The keys waiting in the stopped core keyboard, and those typed on it from now on, come to
    // the program instead of the window; release() types them.
    void takeWaitingKeys()
    {
        XIAllowEvents(display, core->master, XIAsyncDevice, CurrentTime);
        XSync(display, False);
        readEvents();
        std::erase(stopped, core->master);
        keysSetAside = true;
    }

    void setHeldKeysAside()
    {
        if (!isCoreStopped())
            return;
        // Nobody else's keys may come between the ones taken out and the ones typed next.
        grabServer();
        takeWaitingKeys();
        XIUngrabDevice(display, core->master, CurrentTime);
    }

    void release()
    {
        if (keysSetAside) {
            grabServer();
            // Keys still on their way to the program before its grab ended come too.
            XSync(display, False);
            readEvents();
            XIUngrabDevice(display, core->master, CurrentTime);
            typeKeysSetAside();
            keysSetAside = false;
        }
        for (const int device : stopped)
            XIUngrabDevice(display, device, CurrentTime);
        stopped.clear();
        ungrabServer();
        keysDown.reset();
        endWatch();
    }

    void typeKeysSetAside()
    {
        KeyMap pressed;
        for (const TypedKey &key : typedWhileHeld) {
            // A key let go that was pressed before the hold went to the window then, not here.
            if (!key.down && !pressed.isDown(key.keycode))
                continue;
            fake(key.keycode, key.down);
            pressed.set(key.keycode, key.down);
        }
        typedWhileHeld.clear();
        // A key the user still holds is let go: its own release may come from a keyboard on
        // which the server never saw it pressed.
        for (int keycode = 8; keycode < 256; ++keycode) {
            if (pressed.isDown(KeyCode(keycode)))
                fake(KeyCode(keycode), false);
        }
    }

    void endWatch()
    {
        if (!watching)
            return;
        selectRawKeyPresses(false);
        XSync(display, False);
        readEvents();
        typedWhileHeld.clear();
        watching = false;
    }

    const KeyMap &heldKeys()
    {
        if (!keysDown)
            keysDown.emplace(display);
        return *keysDown;
    }

    const X11ModifierMap &modifiers()
    {
        if (!modifierMap)
            modifierMap = X11ModifierMap::read(display);
        return *modifierMap;
    }

    const X11KeyLocator &keys()
    {
        if (!locator)
            locator = X11KeyLocator::read(display);
        return *locator;
    }

    // The server keeps posted keys down after their client has gone: a chord cut short by
    // quitting would leave the user's Ctrl held for every later key.
    ~Connection()
    {
        if (!display)
            return;
        ledger = nullptr; // it may be gone already, and no monitor listens any more
        letGoOfChord();
        release();
        XSync(display, False);
        XCloseDisplay(display);
    }

    void letGoOfChord()
    {
        if (chordKey)
            fake(*chordKey, false);
        chordKey.reset();
        for (auto k = pressedForChord.rbegin(); k != pressedForChord.rend(); ++k)
            fake(*k, false);
        pressedForChord.clear();
    }

    // Every posted event is announced first, so a key monitor can drop it when it comes back
    // (the keys the user typed while held were seen as they were typed).
    void fake(KeyCode keycode, bool down)
    {
        if (ledger)
            ledger->announce(keycode, down);
        XTestFakeKeyEvent(display, keycode, down ? True : False, CurrentTime);
        if (keysDown)
            keysDown->set(keycode, down);
    }
};

X11Keyboard::X11Keyboard(QByteArray displayName)
    : m_displayName(std::move(displayName))
{
}

X11Keyboard::~X11Keyboard() = default;

X11Keyboard::Connection *X11Keyboard::connection()
{
    if (m_connection)
        return m_connection.get();
    Display *display = XOpenDisplay(m_displayName.isEmpty() ? nullptr : m_displayName.constData());
    if (!display)
        return nullptr;
    X11ConnectionLoss::watch(display);
    auto opened = std::make_unique<Connection>();
    opened->display = display;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
        return nullptr; // closes the display; a server without XTEST will not grow one
    opened->ledger = m_ledger;
    m_connection = std::move(opened);
    return m_connection.get();
}

void X11Keyboard::setPostedEventLedger(PostedKeyEventLedger *ledger)
{
    m_ledger = ledger;
    if (m_connection)
        m_connection->ledger = ledger;
}

bool X11Keyboard::isAvailable()
{
    return connection() != nullptr;
}

EventFlags X11Keyboard::currentModifierFlags()
{
    Connection *c = connection();
    if (!c)
        return 0;
    const KeyMap keys(c->display);
    return X11ModifierMap::read(c->display).flagsOfKeysDown([&](unsigned char k) {
        return keys.isDown(k);
    });
}

bool X11Keyboard::isOrdinaryKeyDown()
{
    Connection *c = connection();
    if (!c)
        return false;
    const KeyMap keys(c->display);
    for (int keycode = 8; keycode < 256; ++keycode) {
        if (keys.isDown(KeyCode(keycode)) &&
            !IsModifierKey(XkbKeycodeToKeysym(c->display, KeyCode(keycode), 0, 0)))
            return true;
    }
    return false;
}

bool X11Keyboard::isKeyDown(quint32 keyCode)
{
    Connection *c = connection();
    if (!c)
        return false;
    const std::optional<unsigned char> keycode = X11KeyLocator::read(c->display).keycodeOf(keyCode);
    return keycode && KeyMap(c->display).isDown(*keycode);
}

KeyRepeatTiming X11Keyboard::keyRepeatTiming()
{
    Connection *c = connection();
    KeyRepeatTiming timing;
    if (!c)
        return timing;
    XkbDescPtr description = XkbAllocKeyboard();
    if (!description)
        return timing;
    if (XkbGetControls(c->display, XkbRepeatKeysMask, description) == Success &&
        description->ctrls && description->ctrls->repeat_interval > 0) {
        timing.delay = description->ctrls->repeat_delay / 1000.0;
        timing.interval = description->ctrls->repeat_interval / 1000.0;
    }
    XkbFreeKeyboard(description, 0, True);
    return timing;
}

bool X11Keyboard::openEventSource()
{
    Connection *c = connection();
    if (!c)
        return false;
    // The layout may have changed since the last sequence.
    c->modifierMap = X11ModifierMap::read(c->display);
    c->locator = X11KeyLocator::read(c->display);
    c->keysDown.reset();
    return true;
}

void X11Keyboard::lookAtHeldKeysAgain()
{
    if (m_connection)
        m_connection->keysDown.reset();
}

bool X11Keyboard::canCreateKeyEvents(quint32 key)
{
    Connection *c = connection();
    return c && c->keys().keycodeOf(key);
}

void X11Keyboard::postKeyEvent(quint32 key, EventFlags flags, bool keyDown)
{
    Connection *c = connection();
    if (!c)
        return;
    const std::optional<unsigned char> located = c->keys().keycodeOf(key);
    if (!located)
        return;
    const KeyCode keycode = *located;
    if (keyDown) {
        const KeyMap &keys = c->heldKeys();
        for (const X11ModifierMap::Row &modifier : c->modifiers().rows()) {
            const bool wanted = (flags & modifier.flag) != 0;
            bool held = false;
            for (const KeyCode k : modifier.keycodes) {
                if (!keys.isDown(k))
                    continue;
                held = true;
                if (!wanted)
                    c->fake(k, false);
            }
            if (wanted && !held) {
                c->fake(modifier.keycodes.front(), true);
                c->pressedForChord.push_back(modifier.keycodes.front());
            }
        }
        c->fake(keycode, true);
        c->chordKey = keycode;
    } else {
        if (c->chordKey != keycode)
            c->fake(keycode, false);
        c->letGoOfChord();
    }
    // Sent at once; the next key-down's look at the keys waits for the server anyway.
    XFlush(c->display);
}

bool X11Keyboard::releaseModifiers(EventFlags modifiers)
{
    Connection *c = connection();
    if (!c)
        return false;
    const KeyMap keys(c->display);
    const X11ModifierMap modifierMap = X11ModifierMap::read(c->display);
    for (const X11ModifierMap::Row &modifier : modifierMap.rows()) {
        if ((modifiers & modifier.flag) == 0)
            continue;
        for (const KeyCode k : modifier.keycodes) {
            if (keys.isDown(k))
                c->fake(k, false);
        }
    }
    c->keysDown.reset();
    XSync(c->display, False);
    return (currentModifierFlags() & modifiers) == 0;
}

void X11Keyboard::watchTyping()
{
    if (Connection *c = connection())
        c->watchTyping();
}

TypingHold::Outcome X11Keyboard::hold()
{
    Connection *c = connection();
    if (!c)
        return Outcome::unavailable;
    c->typedWhileHeld.clear();
    return c->hold();
}

TypingHold::Outcome X11Keyboard::letPostedKeysThrough()
{
    return m_connection ? m_connection->letPostedKeysThrough() : Outcome::unavailable;
}

void X11Keyboard::setHeldKeysAside()
{
    if (m_connection)
        m_connection->setHeldKeysAside();
}

void X11Keyboard::release()
{
    if (m_connection)
        m_connection->release();
}

bool X11Keyboard::isHolding() const
{
    return m_connection && m_connection->isHolding();
}

std::optional<quint32> X11Keyboard::virtualKeyCodeOfKey(quint32 keycode)
{
    Connection *c = connection();
    if (!c || keycode > 255)
        return std::nullopt;
    return X11KeyLocator::read(c->display).virtualKeyCodeAt(static_cast<unsigned char>(keycode));
}

} // namespace pellora
