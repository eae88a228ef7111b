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

    // Holding the user's typing: see TypingHold. The server's own order does the work. A master
    // keyboard grabbed in synchronous mode stops where it is: every key that reaches it from
    // then on, typed on a keyboard of the machine, typed by another program through XTEST or
    // posted by us, waits in the one queue of that keyboard, in the order the server took them
    // in, and the grab hands them on one at a time (XIAllowEvents with XISyncDevice) or lets
    // the whole queue go to the window in front as if never held (XIReplayDevice). The posted
    // keys therefore go out only as one run at the head of that queue: anything of the user's
    // in front of or among them is taken off the queue first, to be typed after them, and the
    // keys waiting behind them stay behind the grab of the stop key that ends the run. While the
    // program posts it grabs the server, so the only XTEST keys then are its own; keys of the
    // machine's keyboards are not requests and come whenever they come, which the raw events
    // of the devices under the keyboard tell in the server's own order. No input device is
    // added: programs that follow one keyboard only (Chromium) or set a cursor on every pointer
    // (GTK) see the session's devices unchanged.
    int xiOpcode = -1; // 0: the server has no XInput 2.2
    bool watching = false;
    bool serverGrabbed = false;
    std::optional<CoreKeyboard> core;
    // The master keyboards stopped by a synchronous grab.
    std::vector<int> stopped;
    struct TypedKey {
        KeyCode keycode;
        bool down;
        int source = 0; // the device that typed it
    };
    // Between beginPostedKeys() and the keys going out: what the program posts is kept here and
    // sent as one run.
    bool posting = false;
    std::vector<TypedKey> posted;
    // The user's keys taken off the core keyboard's queue, in their order, to be typed after
    // the posted ones.
    std::vector<TypedKey> taken;
    // The keys the grab handed to the program since the last look.
    std::vector<TypedKey> handed;
    // The key events of the devices under the keyboards since the last look, in the order the
    // server took them in: whether each came from the core keyboard's XTEST device, and whether
    // it was a press.
    struct RawKey {
        bool posted;
        bool down;
    };
    std::vector<RawKey> rawKeys;
    // A key that types nothing (no symbol on it), on which the program holds a synchronous
    // grab of its own while it holds the typing: a run that must leave the keyboard stopped
    // behind it ends with a press and release of it, and the server stops the keyboard there,
    // in the queue's own order, with no moment in which a key of the user's could slip past.
    std::optional<KeyCode> stopKey;
    bool stopKeyGrabbed = false;
    // The stop key's release waits at the head of the stopped keyboard's queue.
    bool stopKeyReleaseWaits = false;
    // How often the posted run is sent again after keys of the user came among it.
    static constexpr int maximumRuns = 64;
    // How many keys one emptying of the queue takes at most (a key held down repeats).
    static constexpr int maximumTakenAtOnce = 4096;

    bool isHolding() const { return !stopped.empty(); }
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

    void selectRawKeys(bool on)
    {
        std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
        if (on) {
            XISetMask(bits.data(), XI_RawKeyPress);
            XISetMask(bits.data(), XI_RawKeyRelease);
        }
        // From every device, not only the masters: a master stopped by a grab passes its own
        // raw events on only when it goes again, but the device under it tells at once.
        XIEventMask mask{XIAllDevices, static_cast<int>(bits.size()), bits.data()};
        XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    }

    // Reads every event that has arrived. Returns whether a key was pressed on any keyboard
    // since the last read; the keys the grab handed over are kept in `handed`, the raw events
    // of the devices under the keyboards in `rawKeys`. Raw events ignore grabs: a key that
    // waits in a stopped keyboard is told of too.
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
            if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
                const auto *raw = static_cast<const XIRawEvent *>(cookie->data);
                const bool down = cookie->evtype == XI_RawKeyPress;
                keyPressed = keyPressed || down;
                // A master's raw event repeats its device's, later.
                if (raw->deviceid == raw->sourceid)
                    rawKeys.push_back({core && raw->deviceid == core->xtest, down});
            } else if (cookie->evtype == XI_KeyPress || cookie->evtype == XI_KeyRelease) {
                const auto *key = static_cast<const XIDeviceEvent *>(cookie->data);
                handed.push_back({static_cast<KeyCode>(key->detail), cookie->evtype == XI_KeyPress,
                                  key->sourceid});
            }
            XFreeEventData(display, cookie);
        }
        return keyPressed;
    }

    using KeyMask = std::array<unsigned char, XIMaskLen(XI_LASTEVENT)>;
    static KeyMask keyEvents()
    {
        KeyMask bits{};
        XISetMask(bits.data(), XI_KeyPress);
        XISetMask(bits.data(), XI_KeyRelease);
        return bits;
    }

    bool grabKeyboard(int device, int mode)
    {
        KeyMask bits = keyEvents();
        XIEventMask mask{device, static_cast<int>(bits.size()), bits.data()};
        X11ServerErrorTrap trap(display);
        const Status status = XIGrabDevice(display, device, DefaultRootWindow(display), CurrentTime,
                                           None, mode, XIGrabModeAsync, False, &mask);
        return trap.sync() == 0 && status == GrabSuccess;
    }

    // The highest keycode that no layout group gives a symbol.
    std::optional<KeyCode> unusedKeycode()
    {
        int first = 0, last = 0, perKeycode = 0;
        XDisplayKeycodes(display, &first, &last);
        KeySym *map = XGetKeyboardMapping(display, KeyCode(first), last - first + 1, &perKeycode);
        if (!map)
            return std::nullopt;
        std::optional<KeyCode> found;
        for (int keycode = last; keycode >= first && !found; --keycode) {
            const KeySym *symbols = map + std::ptrdiff_t(keycode - first) * perKeycode;
            if (std::all_of(symbols, symbols + perKeycode, [](KeySym k) { return k == NoSymbol; }))
                found = KeyCode(keycode);
        }
        XFree(map);
        return found;
    }

    void grabStopKey()
    {
        stopKey = unusedKeycode();
        if (!stopKey)
            return;
        KeyMask bits = keyEvents();
        XIEventMask mask{core->master, static_cast<int>(bits.size()), bits.data()};
        XIGrabModifiers anyModifier{int(XIAnyModifier), 0};
        X11ServerErrorTrap trap(display);
        const int failed =
            XIGrabKeycode(display, core->master, *stopKey, DefaultRootWindow(display),
                          XIGrabModeSync, XIGrabModeAsync, False, &mask, 1, &anyModifier);
        stopKeyGrabbed = trap.sync() == 0 && failed == 0;
    }

    void ungrabStopKey()
    {
        if (stopKeyGrabbed) {
            XIGrabModifiers anyModifier{int(XIAnyModifier), 0};
            XIUngrabKeycode(display, core->master, *stopKey, DefaultRootWindow(display), 1,
                            &anyModifier);
        }
        stopKeyGrabbed = false;
        stopKeyReleaseWaits = false;
    }

    bool isStopKey(const TypedKey &key) const
    {
        return stopKey && key.keycode == *stopKey && key.source == core->xtest;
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
        selectRawKeys(true);
        XSync(display, False);
        readEvents();
        watching = true;
    }

    TypingHold::Outcome hold()
    {
        if (!hasInput2())
            return TypingHold::Outcome::unavailable;
        if (!watching || isHolding())
            return TypingHold::Outcome::refused;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        core = CoreKeyboard::find(display);
        if (!core || focus == None || focus == PointerRoot) {
            endWatch();
            return TypingHold::Outcome::refused;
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
        // Any key pressed since the watch either reached the window, or waits in a keyboard;
        // which of the two cannot be told, and the first would be erased.
        const bool keyCameFirst = readEvents();
        ungrabServer();
        if (refused || !isCoreStopped() || keyCameFirst) {
            release();
            return keyCameFirst ? TypingHold::Outcome::keyCameFirst : TypingHold::Outcome::refused;
        }
        grabStopKey();
        keysDown.reset();
        return TypingHold::Outcome::held;
    }

    void beginPostedKeys()
    {
        if (!isCoreStopped() || posting)
            return;
        grabServer();
        posting = true;
        posted.clear();
    }

    TypingHold::Outcome letPostedKeysThrough()
    {
        if (!posting)
            return isHolding() ? TypingHold::Outcome::held : TypingHold::Outcome::unavailable;
        posting = false;
        // The user's keys typed meanwhile wait for release(): a window that takes a paste some
        // time after its key would put keys that follow the key at once before the paste.
        const bool sent = sendFirst(false);
        posted.clear();
        ungrabServer();
        // Otherwise the user's keys kept coming between the posted ones, which were all taken
        // back: the user's are typed as typed at release().
        return sent ? TypingHold::Outcome::held : TypingHold::Outcome::keyCameFirst;
    }

    // The posted keys (or, with `takenKeys`, the user's taken keys) go to the window as one run
    // at the head of the core keyboard's queue. Keys of the user's that wait in front of them
    // or come among them are taken, so that they follow later, in their order. The posted keys
    // leave the core keyboard stopped right behind them, the user's taken ones let it go on.
    // False when the user's keys came among them every time: then none of the run reached
    // the window. The server is grabbed and the core keyboard stopped.
    bool sendFirst(bool takenKeys)
    {
        handed.clear();
        bool ownKeysQueued = false;
        for (int run = 0; run < maximumRuns; ++run) {
            // What waits in the queue is the user's, typed after what was taken before; keys
            // of a run that did not go through are dropped.
            takeWaitingKeys(ownKeysQueued);
            std::vector<TypedKey> keys = takenKeys ? keysToType(taken, KeyMap(display)) : posted;
            if (keys.empty())
                return true;
            const bool stopBehind = !takenKeys && stopKeyGrabbed;
            if (stopBehind) {
                keys.push_back({*stopKey, true});
                keys.push_back({*stopKey, false});
            }
            // The queue is empty and its next key comes to the program: the run's first key,
            // or a key of the user's typed in the moment before it.
            rawKeys.clear();
            for (const TypedKey &key : keys)
                send(key.keycode, key.down);
            XSync(display, False);
            readEvents();
            if (handed.empty()) {
                // The keyboard is no longer ours to hold (another grab ended it): the run went
                // out as sent, and is not sent again.
                std::erase(stopped, core->master);
                return true;
            }
            if (handed.front().source == core->xtest && !isAUserKeyPressedAmongPosted()) {
                handed.clear();
                if (takenKeys)
                    taken.clear();
                letTheRunGo(!takenKeys, stopBehind);
                return true;
            }
            ownKeysQueued = true;
        }
        return false;
    }

    // The run at the head of the queue goes to the window as if never held, and the keys
    // behind it follow. With `stopAgain` the core keyboard stops again right behind the run:
    // at its stop key where it ends with one, or else with a grab asked for at once.
    void letTheRunGo(bool stopAgain, bool stopBehind)
    {
        XIAllowEvents(display, core->master, XIReplayDevice, CurrentTime);
        if (stopBehind) {
            XSync(display, False);
            readEvents();
            const bool stoppedThere = std::ranges::any_of(
                handed, [&](const TypedKey &key) { return isStopKey(key) && key.down; });
            handed.clear();
            if (stoppedThere) {
                // Held as our own grab from here on, stopped as it is: a grab that a key
                // started would end with that key's release.
                stopKeyReleaseWaits = true;
                if (!grabKeyboard(core->master, XIGrabModeSync))
                    std::erase(stopped, core->master);
                return;
            }
        }
        if (!stopAgain || !grabKeyboard(core->master, XIGrabModeSync))
            std::erase(stopped, core->master);
    }

    // Whether a key of the user's was pressed before the last event of the run just sent: it
    // would come between the run's keys.
    bool isAUserKeyPressedAmongPosted() const
    {
        const auto sent =
            std::count_if(rawKeys.begin(), rawKeys.end(), [](RawKey k) { return k.posted; });
        std::ptrdiff_t seen = 0;
        for (const RawKey &key : rawKeys) {
            if (seen == sent)
                return false;
            if (key.posted)
                ++seen;
            else if (key.down)
                return true;
        }
        return false;
    }

    // Hands the program, one at a time, every key waiting in the stopped core keyboard, until
    // none waits: the keyboard's next key then comes to the program too. The user's keys join
    // the taken ones; with `ownKeysAmongThem` the XTEST keys are a run of the program's own
    // (the server is grabbed: no other program posts) and are dropped.
    void takeWaitingKeys(bool ownKeysAmongThem, int most = maximumTakenAtOnce)
    {
        keepTheUsersKeys(ownKeysAmongThem);
        for (int i = 0; i < most; ++i) {
            XIAllowEvents(display, core->master, XISyncDevice, CurrentTime);
            XSync(display, False);
            readEvents();
            if (handed.empty())
                return;
            keepTheUsersKeys(ownKeysAmongThem);
        }
    }

    void keepTheUsersKeys(bool ownKeysAmongThem)
    {
        for (const TypedKey &key : handed) {
            if (isStopKey(key)) {
                stopKeyReleaseWaits = stopKeyReleaseWaits && key.down;
                continue;
            }
            if (!ownKeysAmongThem || key.source != core->xtest)
                taken.push_back(key);
        }
        handed.clear();
    }

    // Keys posted but not let through are dropped: a sequence that stops half way types none
    // of them.
    void release()
    {
        posting = false;
        posted.clear();
        // The stop key's release is the program's own: the window does not see it.
        if (isCoreStopped() && stopKeyReleaseWaits) {
            grabServer();
            takeWaitingKeys(false, 1);
        }
        if (isCoreStopped() && !taken.empty()) {
            grabServer();
            if (!sendFirst(true)) {
                // Typing without end: the user's taken keys go out as soon as the keyboard is
                // given back.
                XIUngrabDevice(display, core->master, CurrentTime);
                std::erase(stopped, core->master);
                for (const TypedKey &key : keysToType(taken, KeyMap(display)))
                    send(key.keycode, key.down);
            }
        }
        taken.clear();
        if (core)
            ungrabStopKey();
        for (const int device : stopped)
            XIUngrabDevice(display, device, CurrentTime);
        stopped.clear();
        ungrabServer();
        keysDown.reset();
        endWatch();
    }

    // The user's taken keys as they are to be typed again, given the keys the core keyboard
    // holds now: a key let go that was pressed before the hold went to the window then, not
    // here; a key the keyboard still holds from its taken press is let go first, as the server
    // drops a press of a key that is down; and a key the user still holds is let go at the
    // end, as its own release may come from a keyboard on which the server never saw it
    // pressed.
    static std::vector<TypedKey> keysToType(const std::vector<TypedKey> &keys, KeyMap held)
    {
        std::vector<TypedKey> typed;
        KeyMap pressed;
        for (const TypedKey &key : keys) {
            if (!key.down && !pressed.isDown(key.keycode))
                continue;
            if (key.down && held.isDown(key.keycode) && !pressed.isDown(key.keycode)) {
                // Its press reaches the XTEST device alone; its release, the keyboard.
                typed.push_back({key.keycode, true});
                typed.push_back({key.keycode, false});
                held.set(key.keycode, false);
            }
            typed.push_back({key.keycode, key.down});
            pressed.set(key.keycode, key.down);
        }
        for (int keycode = 8; keycode < 256; ++keycode) {
            if (pressed.isDown(KeyCode(keycode)))
                typed.push_back({KeyCode(keycode), false});
        }
        return typed;
    }

    void endWatch()
    {
        if (!watching)
            return;
        selectRawKeys(false);
        XSync(display, False);
        readEvents();
        handed.clear();
        rawKeys.clear();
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

    // A key posted while the program's keys are gathered goes out with the rest of them.
    void fake(KeyCode keycode, bool down)
    {
        if (posting)
            posted.push_back({keycode, down});
        else
            send(keycode, down);
        if (keysDown)
            keysDown->set(keycode, down);
    }

    // Every posted event is announced first, so a key monitor can drop it when it comes back
    // (the keys the user typed while held were seen as they were typed).
    void send(KeyCode keycode, bool down)
    {
        if (ledger)
            ledger->announce(keycode, down);
        XTestFakeKeyEvent(display, keycode, down ? True : False, CurrentTime);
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
    return c ? c->hold() : Outcome::unavailable;
}

TypingHold::Outcome X11Keyboard::letPostedKeysThrough()
{
    return m_connection ? m_connection->letPostedKeysThrough() : Outcome::unavailable;
}

void X11Keyboard::beginPostedKeys()
{
    if (m_connection)
        m_connection->beginPostedKeys();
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
