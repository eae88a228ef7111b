#include "platform/keyboard/X11Keyboard.h"

#include "platform/keyboard/PostedKeyEventLedger.h"
#include "platform/keyboard/X11KeyLocator.h"
#include "platform/keyboard/X11ModifierMap.h"
#include "platform/keyboard/X11ServerErrors.h"
#include "platform/xconnection/X11ConnectionLoss.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Xlib defines None, Bool and Status as macros: it comes after every C++ header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput.h>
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

// The name of the keyboard the program types through while it holds the user's keyboards.
constexpr char ownKeyboardName[] = "Pellora typing";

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

// A master keyboard of the program's own, with the XTEST keyboard the server gives every
// master. Keys posted through it go to its own focus and carry its own modifier state, so the
// user's keyboards can be held meanwhile and nothing the user holds down joins its keys. It
// lives only for one replacement: the master pointer that comes with it draws a second mouse
// pointer, which sits exactly on the user's meanwhile.
struct OwnKeyboard {
    int master = 0;
    int pointer = 0;
    int xtest = 0;
    XDevice *device = nullptr;

    // Finds the one a previous run left behind (a master outlives its client), or makes it.
    static std::optional<OwnKeyboard> open(Display *display)
    {
        std::optional<OwnKeyboard> found = find(display);
        if (!found) {
            X11ServerErrorTrap trap(display);
            XIAddMasterInfo add{XIAddMaster, const_cast<char *>(ownKeyboardName), True, True};
            XIChangeHierarchy(display, reinterpret_cast<XIAnyHierarchyChangeInfo *>(&add), 1);
            if (trap.sync() != 0)
                return std::nullopt;
            found = find(display);
        }
        if (!found)
            return std::nullopt;
        X11ServerErrorTrap trap(display);
        found->device = XOpenDevice(display, XID(found->xtest));
        int userPointer = 0;
        double rootX = 0, rootY = 0, x = 0, y = 0;
        Window rootWindow = 0, child = 0;
        XIButtonState buttons{};
        XIModifierState modifiers{};
        XIGroupState group{};
        if (XIGetClientPointer(display, None, &userPointer) &&
            XIQueryPointer(display, userPointer, DefaultRootWindow(display), &rootWindow, &child,
                           &rootX, &rootY, &x, &y, &buttons, &modifiers, &group)) {
            XIWarpPointer(display, found->pointer, None, DefaultRootWindow(display), 0, 0, 0, 0,
                          rootX, rootY);
            std::free(buttons.mask);
        }
        if (trap.sync() != 0 || !found->device) {
            found->remove(display);
            return std::nullopt;
        }
        return found;
    }

    static std::optional<OwnKeyboard> find(Display *display)
    {
        const std::string master = std::string(ownKeyboardName) + " keyboard";
        const std::string xtest = std::string(ownKeyboardName) + " XTEST keyboard";
        OwnKeyboard own;
        int count = 0;
        XIDeviceInfo *list = XIQueryDevice(display, XIAllDevices, &count);
        for (int i = 0; list && i < count; ++i) {
            if (list[i].use == XIMasterKeyboard && master == list[i].name) {
                own.master = list[i].deviceid;
                own.pointer = list[i].attachment;
            } else if (list[i].use == XISlaveKeyboard && xtest == list[i].name) {
                own.xtest = list[i].deviceid;
            }
        }
        if (list)
            XIFreeDeviceInfo(list);
        if (!own.master || !own.xtest)
            return std::nullopt;
        return own;
    }

    // Gives the device back to the server: nothing of the program stays in the device list.
    void remove(Display *display)
    {
        if (device)
            XCloseDevice(display, device);
        device = nullptr;
        XIRemoveMasterInfo removal{XIRemoveMaster, master, XIAttachToMaster, 2, 3};
        X11ServerErrorTrap trap(display);
        XIChangeHierarchy(display, reinterpret_cast<XIAnyHierarchyChangeInfo *>(&removal), 1);
        trap.sync();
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

    // Holding the user's keyboards: see TypingHold.
    int xiOpcode = -1; // 0: the server has no XInput 2.2
    std::optional<OwnKeyboard> own;
    bool watching = false;
    // The user's keyboards held, and the keys typed on them since, in their order.
    std::vector<int> grabbed;
    struct TypedKey {
        KeyCode keycode;
        bool down;
    };
    std::vector<TypedKey> typedWhileHeld;

    bool isHolding() const { return !grabbed.empty(); }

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
        XIEventMask mask{XIAllMasterDevices, static_cast<int>(bits.size()), bits.data()};
        XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    }

    // The request that grabbed each of the user's keyboards.
    using GrabRequests = std::vector<std::pair<int, unsigned long>>;

    // Reads every event that has arrived. Returns whether a key press reached a window before
    // its keyboard was grabbed by one of `grabs` (none: nothing counts); the keys the held
    // keyboards typed are kept.
    bool readEvents(const GrabRequests &grabs = {})
    {
        bool keyCameFirst = false;
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            XGenericEventCookie *cookie = &event.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != xiOpcode ||
                !XGetEventData(display, cookie))
                continue;
            if (cookie->evtype == XI_RawKeyPress) {
                const auto *raw = static_cast<const XIRawEvent *>(cookie->data);
                keyCameFirst =
                    keyCameFirst || cameBeforeItsGrab(raw->deviceid, cookie->serial, grabs);
            } else if (cookie->evtype == XI_KeyPress || cookie->evtype == XI_KeyRelease) {
                const auto *key = static_cast<const XIDeviceEvent *>(cookie->data);
                typedWhileHeld.push_back(
                    {static_cast<KeyCode>(key->detail), cookie->evtype == XI_KeyPress});
            }
            XFreeEventData(display, cookie);
        }
        return keyCameFirst;
    }

    // An event carries the number of the last request of ours that the server had done when it
    // made the event: a key that came before the grab request of its keyboard was done reached
    // a window. A keyboard that no grab covers (one added meanwhile) reached a window anyway.
    bool cameBeforeItsGrab(int keyboard, unsigned long serial, const GrabRequests &grabs) const
    {
        if (grabs.empty() || (own && keyboard == own->master))
            return false;
        const auto grab = std::ranges::find(grabs, keyboard, &GrabRequests::value_type::first);
        return grab == grabs.end() || serial < grab->second;
    }

    void watchTyping()
    {
        if (watching || !hasInput2())
            return;
        readEvents();
        selectRawKeyPresses(true);
        XSync(display, False);
        watching = true;
        // Made before the last look at the typing, so that the hold itself is quick.
        own = OwnKeyboard::open(display);
    }

    TypingHold::Outcome hold()
    {
        if (!watching || isHolding())
            return TypingHold::Outcome::unavailable;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        if (!own || focus == None || focus == PointerRoot) {
            endWatch();
            return TypingHold::Outcome::unavailable;
        }
        // The master keyboards are held, not the devices that type through them: a slave
        // held on its own is cut off from its master, which then never hears of a key let go
        // meanwhile (the space that ended the word, say) and takes that key's next press as
        // one too many.
        std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
        XISetMask(bits.data(), XI_KeyPress);
        XISetMask(bits.data(), XI_KeyRelease);
        // Each grab's own request number is noted, taken right before it is sent: a request
        // sent in between (the error trap's round trip, say) would let a key the server took
        // after that request, but still before the grab, pass for one the grab caught.
        GrabRequests grabs;
        bool refused = false;
        for (const XIDeviceInfo &device : devices(display)) {
            if (device.use != XIMasterKeyboard || device.deviceid == own->master)
                continue;
            XIEventMask mask{device.deviceid, static_cast<int>(bits.size()), bits.data()};
            X11ServerErrorTrap trap(display);
            grabs.emplace_back(device.deviceid, NextRequest(display));
            const Status status =
                XIGrabDevice(display, device.deviceid, DefaultRootWindow(display), CurrentTime,
                             None, XIGrabModeAsync, XIGrabModeAsync, False, &mask);
            if (trap.sync() == 0 && status == GrabSuccess)
                grabbed.push_back(device.deviceid);
            else
                refused = true;
        }
        {
            X11ServerErrorTrap trap(display);
            XISetFocus(display, own->master, focus, CurrentTime);
            // Letters typed on come out in the group the user types in.
            XkbStateRec state{};
            if (XkbGetState(display, XkbUseCoreKbd, &state) == Success)
                XkbLockGroup(display, unsigned(own->master), state.group);
            refused = trap.sync() != 0 || refused;
        }
        const bool keyCameFirst = readEvents(grabs);
        if (refused || grabbed.empty() || keyCameFirst) {
            release();
            return keyCameFirst ? TypingHold::Outcome::keyCameFirst
                                : TypingHold::Outcome::unavailable;
        }
        keysDown = KeyMap(); // the program's own keyboard holds nothing down
        return TypingHold::Outcome::held;
    }

    void release()
    {
        if (isHolding()) {
            readEvents();
            typeHeldKeys();
            for (const int device : grabbed)
                XIUngrabDevice(display, device, CurrentTime);
            XSync(display, False);
            // Keys typed while the grabs were being let go.
            readEvents();
            typeHeldKeys();
            // A key the user still holds is let go on the program's keyboard; the user's own
            // release goes to the window from the user's.
            for (int keycode = 8; keycode < 256; ++keycode) {
                if (keysDown && keysDown->isDown(KeyCode(keycode)))
                    fake(KeyCode(keycode), false);
            }
            grabbed.clear();
            keysDown.reset();
        }
        endWatch();
    }

    void typeHeldKeys()
    {
        // A key let go that was pressed before the hold went to the window then, not here.
        for (const TypedKey &key : typedWhileHeld) {
            if (key.down || (keysDown && keysDown->isDown(key.keycode)))
                fake(key.keycode, key.down);
        }
        typedWhileHeld.clear();
    }

    void endWatch()
    {
        if (!watching)
            return;
        selectRawKeyPresses(false);
        if (own)
            own->remove(display);
        own.reset();
        XSync(display, False);
        readEvents();
        watching = false;
    }

    const KeyMap &heldKeys()
    {
        // While the user's typing is held the keys go through the program's own keyboard,
        // which holds nothing of the user's.
        if (!keysDown && isHolding())
            keysDown.emplace();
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
        if (isHolding())
            XTestFakeDeviceKeyEvent(display, own->device, keycode, down ? True : False, nullptr, 0,
                                    CurrentTime);
        else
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
