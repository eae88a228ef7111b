#include "platform/keyboard/X11Keyboard.h"

#include "platform/keyboard/PostedKeyEventLedger.h"
#include "platform/keyboard/X11KeyLocator.h"
#include "platform/keyboard/X11KeyMap.h"
#include "platform/keyboard/X11ModifierMap.h"
#include "platform/keyboard/X11TypingHold.h"
#include "platform/xconnection/X11ConnectionLoss.h"

#include <optional>
#include <utility>
#include <vector>

// Xlib defines None, Bool and Status as macros: it comes after every C++ header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace pellora {

struct X11Keyboard::Connection final : X11TypingHold::Poster {
    explicit Connection(Display *opened)
        : display(opened)
    {
    }

    Display *display;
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
    // a key the user types meanwhile cannot come between them. Keys gathered by the typing
    // hold go out as a run in front of which the hold lets go of every modifier held (and
    // behind which it presses them again): they are made as if none were.
    std::optional<X11KeyMap> keysDown;
    // The typing hold asks this connection to post the keys it lets through.
    X11TypingHold typingHold{display, *this};

    const X11KeyMap &heldKeys()
    {
        if (keysDown)
            return *keysDown;
        keysDown.emplace(display);
        if (typingHold.gathersPostedKeys()) {
            for (const X11ModifierMap::Row &row : modifiers().rows()) {
                for (const unsigned char keycode : row.keycodes)
                    keysDown->set(keycode, false);
            }
        }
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
        ledger = nullptr; // it may be gone already, and no monitor listens any more
        letGoOfChord();
        typingHold.releaseEverything();
        typingHold.letGoOfKeysPressedAgain();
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

    // A key posted while the hold gathers the program's keys goes out with the rest of them.
    void fake(KeyCode keycode, bool down)
    {
        if (typingHold.gathersPostedKeys())
            typingHold.gather(keycode, down);
        else
            send(keycode, down);
        if (keysDown)
            keysDown->set(keycode, down);
    }

    // Every posted event is announced first, so a key monitor can drop it when it comes back
    // (the keys the user typed while held were seen as they were typed).
    void send(unsigned char keycode, bool down) override
    {
        if (ledger)
            ledger->announce(keycode, down);
        XTestFakeKeyEvent(display, keycode, down ? True : False, CurrentTime);
    }

    void lookAtHeldKeysAgain() override { keysDown.reset(); }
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
    auto opened = std::make_unique<Connection>(display);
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
    const X11KeyMap keys(c->display);
    return X11ModifierMap::read(c->display).flagsOfKeysDown([&](unsigned char k) {
        return keys.isDown(k);
    });
}

bool X11Keyboard::isOrdinaryKeyDown()
{
    Connection *c = connection();
    if (!c)
        return false;
    const X11KeyMap keys(c->display);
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
    return keycode && X11KeyMap(c->display).isDown(*keycode);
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
    c->typingHold.letGoOfKeysPressedAgain();
    c->keysDown.reset();
    return true;
}

void X11Keyboard::lookAtHeldKeysAgain()
{
    if (m_connection)
        m_connection->lookAtHeldKeysAgain();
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
        const X11KeyMap &keys = c->heldKeys();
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
    const X11KeyMap keys(c->display);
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
        c->typingHold.watchTyping();
}

TypingHold::Outcome X11Keyboard::hold()
{
    Connection *c = connection();
    return c ? c->typingHold.hold() : Outcome::unavailable;
}

TypingHold::Outcome X11Keyboard::letPostedKeysThrough()
{
    if (!m_connection)
        return Outcome::unavailable;
    const Outcome outcome = m_connection->typingHold.letPostedKeysThrough();
    m_connection->keysDown.reset(); // the run pressed the held modifiers again
    return outcome;
}

void X11Keyboard::beginPostedKeys()
{
    if (!m_connection)
        return;
    m_connection->typingHold.beginPostedKeys();
    m_connection->keysDown.reset();
}

void X11Keyboard::release()
{
    if (m_connection)
        m_connection->typingHold.releaseEverything();
}

void X11Keyboard::setAside(unsigned char keycode, bool down)
{
    if (m_connection)
        m_connection->typingHold.setAside(keycode, down);
}

bool X11Keyboard::isHolding() const
{
    return m_connection && m_connection->typingHold.isHolding();
}

std::optional<quint32> X11Keyboard::virtualKeyCodeOfKey(quint32 keycode)
{
    Connection *c = connection();
    if (!c || keycode > 255)
        return std::nullopt;
    return X11KeyLocator::read(c->display).virtualKeyCodeAt(static_cast<unsigned char>(keycode));
}

} // namespace pellora
