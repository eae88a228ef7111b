#include "platform/keyboard/X11TypingHold.h"

#include "platform/keyboard/X11KeyMap.h"
#include "platform/keyboard/X11ModifierMap.h"
#include "platform/keyboard/X11ServerErrors.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

// Xlib defines None, Bool and Status as macros: it comes after every C++ header.
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>

namespace pellora {

namespace {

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

using KeyMask = std::array<unsigned char, XIMaskLen(XI_LASTEVENT)>;

KeyMask keyEvents()
{
    KeyMask bits{};
    XISetMask(bits.data(), XI_KeyPress);
    XISetMask(bits.data(), XI_KeyRelease);
    return bits;
}

} // namespace

X11TypingHold::X11TypingHold(Display *display, Poster &poster)
    : m_display(display)
    , m_poster(poster)
{
}

X11TypingHold::State X11TypingHold::state() const
{
    if (!m_watching)
        return State::idle;
    if (m_stopped.empty())
        return State::watching;
    if (m_serverGrabbed)
        return State::serverAndKeyboardsHeld;
    return m_taken.empty() ? State::keyboardsHeld : State::keysSetAside;
}

bool X11TypingHold::leaves(std::initializer_list<State> states) const
{
    return std::ranges::find(states, state()) != states.end();
}

void X11TypingHold::watchTyping()
{
    if (!leaves({State::idle}) || !hasInput2())
        return;
    letGoOfKeysPressedAgain();
    readEvents();
    selectRawKeys(true);
    XSync(m_display, False);
    readEvents();
    m_watching = true;
}

TypingHold::Outcome X11TypingHold::hold()
{
    if (!hasInput2())
        return Outcome::unavailable;
    if (!leaves({State::watching}))
        return Outcome::refused;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    m_core = findCoreKeyboard(m_display);
    if (!m_core || focus == None || focus == PointerRoot) {
        releaseEverything();
        return Outcome::refused;
    }
    // The master keyboards are stopped, not the devices that type through them: a slave
    // grabbed on its own is cut off from its master, which then never hears of a key let
    // go meanwhile (the space that ended the word, say).
    std::vector<int> keyboards;
    for (const XIDeviceInfo &device : devices(m_display)) {
        if (device.use == XIMasterKeyboard)
            keyboards.push_back(device.deviceid);
    }
    grabServer();
    bool refused = false;
    for (const int keyboard : keyboards) {
        m_grabbed.push_back(keyboard);
        if (grabKeyboard(keyboard, XIGrabModeSync))
            m_stopped.push_back(keyboard);
        else
            refused = true;
    }
    // Any key pressed since the watch either reached the window, or waits in a keyboard;
    // which of the two cannot be told, and the first would be erased.
    const bool keyCameFirst = readEvents();
    ungrabServer();
    if (refused || !isCoreStopped() || keyCameFirst) {
        releaseEverything();
        return keyCameFirst ? Outcome::keyCameFirst : Outcome::refused;
    }
    grabStopKey();
    m_poster.lookAtHeldKeysAgain();
    return Outcome::held;
}

void X11TypingHold::beginPostedKeys()
{
    if (!leaves({State::keyboardsHeld, State::keysSetAside}) || !isCoreStopped())
        return;
    grabServer();
    m_posted.clear();
}

void X11TypingHold::gather(unsigned char keycode, bool down)
{
    if (gathersPostedKeys())
        m_posted.push_back({keycode, down});
}

TypingHold::Outcome X11TypingHold::letPostedKeysThrough()
{
    if (!leaves({State::serverAndKeyboardsHeld}))
        return isHolding() ? Outcome::held : Outcome::unavailable;
    // The user's keys typed meanwhile wait for the release: a window that takes a paste some
    // time after its key would put keys that follow the key at once before the paste.
    const bool sent = sendFirst(false);
    m_posted.clear();
    ungrabServer();
    // Otherwise the user's keys kept coming between the posted ones, which were all taken
    // back: the user's are typed as typed at the release.
    return sent ? Outcome::held : Outcome::keyCameFirst;
}

void X11TypingHold::releaseEverything()
{
    m_posted.clear();
    typeTheKeysSetAside();
    takeTheStepBeforeLettingGo();
    m_stopped.clear();
    letGoOfEveryKeyboardGrabbed();
    ungrabServer();
    m_poster.lookAtHeldKeysAgain();
    m_stopKey.reset();
    m_takenElsewhere = 0;
    endWatch();
}

// The keyboard is stopped at the stop key's press, which is the program's; its release was
// posted right behind it. A key of the user's that came between the two is the one key handed
// over here: it goes to the window where it is, with the keys behind it.
void X11TypingHold::letGoAtTheStopKey()
{
    if (allowCoreEvents(XISyncDevice)) {
        readEvents();
        const bool released =
            m_handed.size() == 1 && isStopKey(m_handed.front()) && !m_handed.front().down;
        if (!released && !m_handed.empty())
            allowCoreEvents(XIReplayDevice);
        m_handed.clear();
        // Nothing was handed over since the last allow, so the keyboard is stopped (or let go
        // with the release): keys typed meanwhile wait, and go to the window now.
        ungrabKeyboard(m_core->master);
    }
    std::erase(m_stopped, m_core->master);
}

void X11TypingHold::takeTheStepBeforeLettingGo()
{
    if (const std::function<void()> step = std::exchange(m_beforeLettingGo, {}))
        step();
}

// What the hold's own steps concluded about a keyboard may be wrong (a grab of another program
// froze it, so that a run seemed to go nowhere): the server is asked instead. A grab of one's
// own succeeds where the keyboard is free or the hold still has it, and asking for it brings the
// server's clock up to date, so the ungrab that follows cannot be ignored as older than the grab
// it ends. Keys that come meanwhile wait in the keyboard and follow in their order. A keyboard
// another program holds refuses: it is not the hold's.
void X11TypingHold::letGoOfEveryKeyboardGrabbed()
{
    for (const int device : std::exchange(m_grabbed, {})) {
        grabKeyboard(device, XIGrabModeSync);
        ungrabKeyboard(device);
    }
}

void X11TypingHold::setAside(unsigned char keycode, bool down)
{
    if (!isHolding())
        return;
    m_takenElsewhere = std::min(m_takenElsewhere, m_taken.size());
    m_taken.insert(m_taken.begin() + std::ptrdiff_t(m_takenElsewhere++), {keycode, down});
}

// Once every key waiting in the core keyboard is taken, the keyboard goes on to its next key,
// which comes to the program whatever it is: a keyboard of the machine's goes on typing while
// the server is grabbed, and a key of the user's let go to the program just before an ungrab
// would never be typed. So the keyboard is never let go from there, only from a key it stopped
// at: the keys set aside go out with the stop key pressed and let go behind them, and the
// keyboard stops at the first of them (or at a key of the user's typed in the moment before,
// taken too, and the run sent again). The run goes to the window as if never held, the grab of
// the stop key stops the keyboard again at its press, and the release taken there ends that
// grab (a grab a key started ends with that key's release): the keys behind it go to the window
// in their order, none of them handed to the program. With no keys to type the run is the stop
// key alone, stopped at under the hold's own grab, and let go once its release is taken. (Where
// the layout has no key without symbols the release's ungrab lets the keyboard go, and a key
// typed in the moment before it may be lost.)
void X11TypingHold::typeTheKeysSetAside()
{
    if (isCoreStopped() && (m_stopKeyGrabbed || !m_taken.empty())) {
        grabServer();
        if (sendFirst(true)) {
            m_taken.clear();
        } else {
            // Typing without end: the user's taken keys go out as soon as the keyboard is
            // given back.
            ungrabKeyboard(m_core->master);
            std::erase(m_stopped, m_core->master);
        }
    }
    // From here on no key can start a grab of the program's: a stop key still waiting in a
    // queue (of a run that never got through) reaches the window as the key without symbols
    // it is, instead of freezing the keyboard with nothing left to let it go.
    ungrabStopKey();
    // A keyboard no longer held (another grab ended it, or it is gone) takes them at once.
    if (m_taken.empty())
        return;
    for (const TypedKey &key : takenKeysToType())
        m_poster.send(key.keycode, key.down);
    m_taken.clear();
}

std::optional<X11TypingHold::CoreKeyboard> X11TypingHold::findCoreKeyboard(Display *display)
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

bool X11TypingHold::isCoreStopped() const
{
    return m_core && std::ranges::find(m_stopped, m_core->master) != m_stopped.end();
}

bool X11TypingHold::hasInput2()
{
    if (m_xiOpcode < 0) {
        int event = 0, error = 0, major = 2, minor = 2;
        m_xiOpcode = XQueryExtension(m_display, "XInputExtension", &m_xiOpcode, &event, &error) &&
                             XIQueryVersion(m_display, &major, &minor) == Success &&
                             (major > 2 || (major == 2 && minor >= 2))
                         ? m_xiOpcode
                         : 0;
    }
    return m_xiOpcode > 0;
}

void X11TypingHold::selectRawKeys(bool on)
{
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
    if (on) {
        XISetMask(bits.data(), XI_RawKeyPress);
        XISetMask(bits.data(), XI_RawKeyRelease);
    }
    // From every device, not only the masters: a master stopped by a grab passes its own
    // raw events on only when it goes again, but the device under it tells at once.
    XIEventMask mask{XIAllDevices, static_cast<int>(bits.size()), bits.data()};
    XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
}

// Reads every event that has arrived. Returns whether a key was pressed on any keyboard
// since the last read; the keys the grab handed over are kept in m_handed, the raw events
// of the devices under the keyboards in m_rawKeys. Raw events ignore grabs: a key that
// waits in a stopped keyboard is told of too.
bool X11TypingHold::readEvents()
{
    bool keyPressed = false;
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        XGenericEventCookie *cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != m_xiOpcode ||
            !XGetEventData(m_display, cookie))
            continue;
        if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
            const auto *raw = static_cast<const XIRawEvent *>(cookie->data);
            const bool down = cookie->evtype == XI_RawKeyPress;
            keyPressed = keyPressed || down;
            // A master's raw event repeats its device's, later.
            if (raw->deviceid == raw->sourceid)
                m_rawKeys.push_back({m_core && raw->deviceid == m_core->xtest, down});
        } else if (cookie->evtype == XI_KeyPress || cookie->evtype == XI_KeyRelease) {
            const auto *key = static_cast<const XIDeviceEvent *>(cookie->data);
            m_handed.push_back(
                {static_cast<KeyCode>(key->detail), cookie->evtype == XI_KeyPress, key->sourceid});
        }
        XFreeEventData(m_display, cookie);
    }
    return keyPressed;
}

bool X11TypingHold::grabKeyboard(int device, int mode)
{
    KeyMask bits = keyEvents();
    XIEventMask mask{device, static_cast<int>(bits.size()), bits.data()};
    X11ServerErrorTrap trap(m_display);
    const Status status = XIGrabDevice(m_display, device, DefaultRootWindow(m_display), CurrentTime,
                                       None, mode, XIGrabModeAsync, False, &mask);
    return trap.sync() == 0 && status == GrabSuccess;
}

bool X11TypingHold::allowCoreEvents(int mode)
{
    X11ServerErrorTrap trap(m_display);
    XIAllowEvents(m_display, m_core->master, mode, CurrentTime);
    if (trap.sync() == 0)
        return true;
    std::erase(m_stopped, m_core->master);
    return false;
}

void X11TypingHold::ungrabKeyboard(int device)
{
    X11ServerErrorTrap trap(m_display);
    XIUngrabDevice(m_display, device, CurrentTime);
    trap.sync();
}

// The highest keycode that no layout group gives a symbol.
std::optional<unsigned char> X11TypingHold::unusedKeycode()
{
    int first = 0, last = 0, perKeycode = 0;
    XDisplayKeycodes(m_display, &first, &last);
    KeySym *map = XGetKeyboardMapping(m_display, KeyCode(first), last - first + 1, &perKeycode);
    if (!map)
        return std::nullopt;
    std::optional<unsigned char> found;
    for (int keycode = last; keycode >= first && !found; --keycode) {
        const KeySym *symbols = map + std::ptrdiff_t(keycode - first) * perKeycode;
        if (std::all_of(symbols, symbols + perKeycode, [](KeySym k) { return k == NoSymbol; }))
            found = KeyCode(keycode);
    }
    XFree(map);
    return found;
}

void X11TypingHold::grabStopKey()
{
    const std::optional<unsigned char> unused = unusedKeycode();
    if (!unused)
        return;
    KeyMask bits = keyEvents();
    XIEventMask mask{m_core->master, static_cast<int>(bits.size()), bits.data()};
    XIGrabModifiers anyModifier{int(XIAnyModifier), 0};
    X11ServerErrorTrap trap(m_display);
    const int failed =
        XIGrabKeycode(m_display, m_core->master, *unused, DefaultRootWindow(m_display),
                      XIGrabModeSync, XIGrabModeAsync, False, &mask, 1, &anyModifier);
    if (trap.sync() == 0 && failed == 0) {
        m_stopKey = unused;
        m_stopKeyGrabbed = true;
    }
}

void X11TypingHold::ungrabStopKey()
{
    if (m_stopKey && std::exchange(m_stopKeyGrabbed, false)) {
        XIGrabModifiers anyModifier{int(XIAnyModifier), 0};
        X11ServerErrorTrap trap(m_display);
        XIUngrabKeycode(m_display, m_core->master, *m_stopKey, DefaultRootWindow(m_display), 1,
                        &anyModifier);
        trap.sync();
    }
}

bool X11TypingHold::isStopKey(const TypedKey &key) const
{
    return m_stopKey && key.keycode == *m_stopKey && key.source == m_core->xtest;
}

void X11TypingHold::grabServer()
{
    if (!m_serverGrabbed)
        XGrabServer(m_display);
    m_serverGrabbed = true;
}

void X11TypingHold::ungrabServer()
{
    if (m_serverGrabbed)
        XUngrabServer(m_display);
    m_serverGrabbed = false;
    XFlush(m_display);
}

// The posted keys (or, with `takenKeys`, the user's taken keys) go to the window as one run
// at the head of the core keyboard's queue. Keys of the user's that wait in front of them
// or come among them are taken, so that they follow later, in their order. The posted keys
// leave the core keyboard stopped right behind them; the user's taken ones let it go on, at
// the stop key behind them where there is one (see typeTheKeysSetAside). False when
// the user's keys came among them every time: then none of the run reached the window. The
// server is grabbed and the core keyboard stopped.
bool X11TypingHold::sendFirst(bool takenKeys)
{
    m_handed.clear();
    bool ownKeysQueued = false;
    const bool stopBehind = m_stopKeyGrabbed;
    for (int run = 0; run < maximumRuns; ++run) {
        // What waits in the queue is the user's, typed after what was taken before; keys
        // of a run that did not go through are dropped.
        takeWaitingKeys(ownKeysQueued);
        if (takenKeys)
            takeTheStepBeforeLettingGo();
        std::vector<TypedKey> keys = takenKeys ? takenKeysToType() : m_posted;
        if (keys.empty() && !(takenKeys && stopBehind))
            return true;
        if (!takenKeys)
            keys = withoutTheHeldModifiers(std::move(keys));
        if (stopBehind) {
            keys.push_back({*m_stopKey, true});
            keys.push_back({*m_stopKey, false});
        }
        // The queue is empty and its next key comes to the program: the run's first key,
        // or a key of the user's typed in the moment before it.
        m_rawKeys.clear();
        for (const TypedKey &key : keys)
            m_poster.send(key.keycode, key.down);
        XSync(m_display, False);
        readEvents();
        if (m_handed.empty()) {
            // The keyboard is no longer ours to hold (another grab ended it): the run went
            // out as sent, and is not sent again.
            std::erase(m_stopped, m_core->master);
            return true;
        }
        if (m_handed.front().source == m_core->xtest && !isAUserKeyPressedAmongPosted()) {
            const bool atTheStopKey = stopBehind && isStopKey(m_handed.front());
            m_handed.clear();
            if (!takenKeys) {
                letTheRunGo(true, stopBehind);
            } else {
                m_taken.clear();
                if (atTheStopKey || letTheRunGo(false, stopBehind))
                    letGoAtTheStopKey();
            }
            return true;
        }
        ownKeysQueued = true;
    }
    // The last run waits in the queue among the user's keys: it is the program's, and is
    // dropped now, while the server is still grabbed and no other program has posted.
    takeWaitingKeys(true);
    return false;
}

// The run at the head of the queue goes to the window as if never held, and the keys
// behind it follow. With `stopAgain` the core keyboard stops again right behind the run:
// at its stop key where it ends with one, or else with a grab asked for at once. Whether
// it stopped at the stop key, under the grab that key started.
bool X11TypingHold::letTheRunGo(bool stopAgain, bool stopBehind)
{
    if (!allowCoreEvents(XIReplayDevice))
        return false;
    if (stopBehind) {
        readEvents();
        const bool stoppedThere = std::ranges::any_of(
            m_handed, [&](const TypedKey &key) { return isStopKey(key) && key.down; });
        m_handed.clear();
        if (stoppedThere && !stopAgain)
            return true;
        if (stoppedThere) {
            // Held as our own grab from here on, stopped as it is: a grab that a key
            // started would end with that key's release.
            if (!grabKeyboard(m_core->master, XIGrabModeSync))
                std::erase(m_stopped, m_core->master);
            return true;
        }
    }
    if (!stopAgain || !grabKeyboard(m_core->master, XIGrabModeSync))
        std::erase(m_stopped, m_core->master);
    return false;
}

// Whether a key of the user's was pressed before the last event of the run just sent: it
// would come between the run's keys.
bool X11TypingHold::isAUserKeyPressedAmongPosted() const
{
    const auto sent =
        std::count_if(m_rawKeys.begin(), m_rawKeys.end(), [](RawKey k) { return k.posted; });
    std::ptrdiff_t seen = 0;
    for (const RawKey &key : m_rawKeys) {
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
void X11TypingHold::takeWaitingKeys(bool ownKeysAmongThem)
{
    keepTheUsersKeys(ownKeysAmongThem);
    for (int i = 0; i < maximumTakenAtOnce; ++i) {
        if (!allowCoreEvents(XISyncDevice))
            return;
        readEvents();
        if (m_handed.empty())
            return;
        keepTheUsersKeys(ownKeysAmongThem);
    }
}

void X11TypingHold::keepTheUsersKeys(bool ownKeysAmongThem)
{
    for (const TypedKey &key : m_handed) {
        if (isStopKey(key))
            continue;
        if (!ownKeysAmongThem || key.source != m_core->xtest)
            m_taken.push_back(key);
    }
    m_handed.clear();
}

// The user's taken keys as they are to be typed again, given the keys the core keyboard
// holds now: a key let go that was pressed before the hold went to the window then, not
// here; a key the keyboard still holds from its taken press is let go first, as the server
// drops a press of a key that is down; and a key the user still holds is let go at the
// end, as its own release may come from a keyboard on which the server never saw it
// pressed.
std::vector<X11TypingHold::TypedKey> X11TypingHold::keysToType(const std::vector<TypedKey> &keys,
                                                               Display *display)
{
    X11KeyMap held(display);
    std::vector<TypedKey> typed;
    X11KeyMap pressed;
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

// The server keeps which keys each keyboard holds, and the core keyboard's as the sum of theirs:
// it drops the press of a key it holds already, and lets go of the key at the first release,
// from whichever keyboard. A modifier held on the core keyboard as the posted keys go out would
// join each of them: the Shift of a capital typed on while the replacement waits (taking a key
// off the core keyboard's queue hands it to the program through that keyboard, whose state it
// changes as if the window had had it) would turn Ctrl+V into Ctrl+Shift+V, and an AltGr still
// held from the @ that ended the word into Ctrl+AltGr+V: neither pastes. So the run lets go of
// every modifier the core keyboard holds before its first key (the posted keys were made as if
// none were held), and presses it again through the XTEST keyboard after its last, so that the
// keyboards are as the user left them when the user's own release comes: had the XTEST
// keyboard that typed it been left without it, the server would drop that release, and the
// keys typed after it would keep the modifier. A modifier that the XTEST keyboard does not hold
// (another keyboard's) is pressed through it first, so that the release lets go of it. The
// server is grabbed: no other program posts between the two.
std::vector<X11TypingHold::TypedKey>
X11TypingHold::withoutTheHeldModifiers(std::vector<TypedKey> run)
{
    const X11KeyMap held(m_display);
    const X11KeyMap heldByXTest = keysTheXTestKeyboardHolds();
    const X11ModifierMap modifiers = X11ModifierMap::read(m_display);
    std::vector<TypedKey> lift;
    for (int code = 8; code < 256; ++code) {
        const auto keycode = static_cast<unsigned char>(code);
        if (!held.isDown(keycode) || !modifiers.isModifierKey(keycode))
            continue;
        if (!heldByXTest.isDown(keycode)) {
            lift.push_back({keycode, true});
            if (std::ranges::find(m_pressedAgain, keycode) == m_pressedAgain.end())
                m_pressedAgain.push_back(keycode);
        }
        lift.push_back({keycode, false});
        run.push_back({keycode, true});
    }
    run.insert(run.begin(), lift.begin(), lift.end());
    return run;
}

// A modifier the run pressed again for another keyboard stays down on the XTEST keyboard once
// that keyboard has let go of it. It is let go there (the core keyboard no longer holds it and
// drops the release, so no window hears of it), or the XTEST keyboard would drop the next
// press of it: the taken press that follows, a Ctrl posted for the next paste. One the user
// still holds stays, for the user's own release.
std::vector<X11TypingHold::TypedKey> X11TypingHold::releasesOfKeysPressedAgain()
{
    std::vector<TypedKey> releases;
    if (m_pressedAgain.empty() || !m_core)
        return releases;
    const X11KeyMap held(m_display);
    const X11KeyMap heldByXTest = keysTheXTestKeyboardHolds();
    std::erase_if(m_pressedAgain, [&](unsigned char keycode) {
        if (held.isDown(keycode))
            return false;
        if (heldByXTest.isDown(keycode))
            releases.push_back({keycode, false});
        return true;
    });
    return releases;
}

void X11TypingHold::letGoOfKeysPressedAgain()
{
    if (!leaves({State::idle}))
        return;
    for (const TypedKey &key : releasesOfKeysPressedAgain())
        m_poster.send(key.keycode, key.down);
    XSync(m_display, False);
}

// The taken keys as they are typed after the run, behind the releases of the modifiers pressed
// again for another keyboard that the user has let go of meanwhile.
std::vector<X11TypingHold::TypedKey> X11TypingHold::takenKeysToType()
{
    std::vector<TypedKey> keys = releasesOfKeysPressedAgain();
    const std::vector<TypedKey> typed = keysToType(m_taken, m_display);
    keys.insert(keys.end(), typed.begin(), typed.end());
    return keys;
}

// The keys that the core keyboard's XTEST keyboard holds itself; none where it cannot be asked.
X11KeyMap X11TypingHold::keysTheXTestKeyboardHolds()
{
    X11KeyMap keys;
    X11ServerErrorTrap trap(m_display);
    XDevice *device = XOpenDevice(m_display, XID(m_core->xtest));
    XDeviceState *state = device ? XQueryDeviceState(m_display, device) : nullptr;
    const XInputClass *item = state ? state->data : nullptr;
    for (int i = 0; item && i < state->num_classes; ++i) {
        if (item->c_class == KeyClass)
            keys = X11KeyMap(reinterpret_cast<const XKeyState *>(item)->keys);
        item = reinterpret_cast<const XInputClass *>(reinterpret_cast<const char *>(item) +
                                                     item->length);
    }
    if (state)
        XFreeDeviceState(state);
    if (device)
        XCloseDevice(m_display, device);
    trap.sync();
    return keys;
}

void X11TypingHold::endWatch()
{
    if (!std::exchange(m_watching, false))
        return;
    selectRawKeys(false);
    XSync(m_display, False);
    readEvents();
    m_handed.clear();
    m_rawKeys.clear();
}

} // namespace pellora
