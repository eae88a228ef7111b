#include "platform/hotkeys/X11HotKeyCenter.h"

#include "platform/keyboard/KeyEvents.h"
#include "platform/keyboard/X11KeyLocator.h"
#include "platform/keyboard/X11ModifierMap.h"
#include "platform/keyboard/X11ServerErrors.h"
#include "platform/xconnection/X11ConnectionLoss.h"

#include <QSocketNotifier>
#include <array>
#include <map>
#include <optional>
#include <set>

// Xlib defines None, Bool and Status as macros: it comes after every C++ header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
// The hot keys' Status is ours; nothing here uses Xlib's.
#undef Status

namespace pellora {

namespace {

// Where a registration lies on the current keyboard.
struct Grab {
    KeyCode keycode = 0;
    unsigned int mask = 0;
    bool operator<(const Grab &other) const
    {
        return std::tie(keycode, mask) < std::tie(other.keycode, other.mask);
    }
};

struct Entry {
    HotKeyCenter::HotKeyId id = 0;
    quint32 keyCode = 0;
    quint32 modifiers = 0;
    // None while the current layout has no place for it (after a mapping change).
    std::optional<Grab> grab;
};

} // namespace

struct X11HotKeyCenter::Connection {
    Display *display = nullptr;
    Window root = 0;
    int xkbEventBase = -1;
    bool detectableAutoRepeat = false;
    X11ModifierMap modifierMap;
    X11KeyLocator keys;
    std::map<HotKeyRef, Entry> entries;
    HotKeyRef nextRef = 1;
    // Grabbed keys that are down: a press of one of them is a repeat.
    std::set<KeyCode> keysDown;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Connection()
    {
        notifier.reset();
        if (display)
            XCloseDisplay(display);
    }

    std::array<unsigned int, 4> lockVariants() const
    {
        const unsigned int caps = X11ModifierMap::capsLockMask();
        const unsigned int num = modifierMap.numLockMask();
        return {0u, caps, num, caps | num};
    }

    // Modifiers of a press with CapsLock, NumLock and mouse buttons taken out.
    unsigned int significantState(unsigned int state) const
    {
        return state & modifierMap.maskForFlags(EventFlag::modifiers);
    }

    // Where the combination lies now; none when the layout lacks the key or a modifier.
    static std::optional<Grab> placeOf(quint32 keyCode, quint32 modifiers,
                                       const X11ModifierMap &map, const X11KeyLocator &located)
    {
        const std::optional<unsigned char> keycode = located.keycodeOf(keyCode);
        if (!keycode)
            return std::nullopt;
        const EventFlags flags = eventFlagsForHotKeyModifiers(modifiers);
        const unsigned int mask = map.maskForFlags(flags);
        for (const EventFlags flag :
             {EventFlag::command, EventFlag::shift, EventFlag::option, EventFlag::control}) {
            if ((flags & flag) && map.maskForFlags(flag) == 0)
                return std::nullopt;
        }
        return Grab{*keycode, mask};
    }

    bool isGrabbed(const Grab &grab) const
    {
        for (const auto &[ref, entry] : entries) {
            if (entry.grab && !(*entry.grab < grab) && !(grab < *entry.grab))
                return true;
        }
        return false;
    }

    void ungrab(const Grab &grab)
    {
        for (const unsigned int variant : lockVariants())
            XUngrabKey(display, grab.keycode, grab.mask | variant, root);
    }

    // Grabs every lock variant; on a refusal takes back the variants that were granted.
    Status grab(const Grab &grab)
    {
        X11ServerErrorTrap trap(display);
        for (const unsigned int variant : lockVariants())
            XGrabKey(display, grab.keycode, grab.mask | variant, root, False, GrabModeAsync,
                     GrabModeAsync);
        const int error = trap.sync();
        if (error != 0)
            ungrab(grab);
        return error;
    }

    // Whether every registration lies where it is grabbed, with the same lock keys. The server
    // announces a new keyboard each time another device types (a second keyboard, any XTEST
    // client such as our own key posting), with the same mapping as before.
    bool grabsStillFit(const X11ModifierMap &now, const X11KeyLocator &nowKeys) const
    {
        if (now.numLockMask() != modifierMap.numLockMask())
            return false;
        for (const auto &[ref, entry] : entries) {
            const std::optional<Grab> place = placeOf(entry.keyCode, entry.modifiers, now, nowKeys);
            if (place.has_value() != entry.grab.has_value())
                return false;
            if (place && (*place < *entry.grab || *entry.grab < *place))
                return false;
        }
        return true;
    }

    void regrabAll()
    {
        // Grabs are taken away only when the keyboard really moved them: between taking one
        // away and back, a press of the hot key goes to the focused window instead.
        const X11ModifierMap now = X11ModifierMap::read(display);
        const X11KeyLocator nowKeys = X11KeyLocator::read(display);
        if (grabsStillFit(now, nowKeys)) {
            modifierMap = now;
            keys = nowKeys;
            return;
        }
        for (auto &[ref, entry] : entries) {
            if (entry.grab)
                ungrab(*entry.grab);
            entry.grab.reset();
        }
        XSync(display, False);
        modifierMap = X11ModifierMap::read(display);
        keys = X11KeyLocator::read(display);
        keysDown.clear();
        for (auto &[ref, entry] : entries) {
            const std::optional<Grab> place =
                placeOf(entry.keyCode, entry.modifiers, modifierMap, keys);
            if (place && (isGrabbed(*place) || grab(*place) == 0))
                entry.grab = place;
        }
    }

    std::optional<HotKeyId> idForPress(KeyCode keycode, unsigned int state) const
    {
        const unsigned int significant = significantState(state);
        for (const auto &[ref, entry] : entries) {
            if (entry.grab && entry.grab->keycode == keycode && entry.grab->mask == significant)
                return entry.id;
        }
        return std::nullopt;
    }

    // Without detectable auto-repeat a held key sends release-press pairs with one time.
    bool releaseStartsRepeat(const XKeyEvent &release)
    {
        if (detectableAutoRepeat || XEventsQueued(display, QueuedAfterReading) == 0)
            return false;
        XEvent next;
        XPeekEvent(display, &next);
        return next.type == KeyPress && next.xkey.keycode == release.keycode &&
               next.xkey.time == release.time;
    }
};

X11HotKeyCenter::X11HotKeyCenter(QByteArray displayName, QObject *parent)
    : QObject(parent)
{
    Display *display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!display)
        return;
    X11ConnectionLoss::watch(display);
    m_x = std::make_unique<Connection>();
    m_x->display = display;
    m_x->root = DefaultRootWindow(display);
    int opcode = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(display, &opcode, &m_x->xkbEventBase, &errorBase, &major, &minor)) {
        Bool supported = False;
        XkbSetDetectableAutoRepeat(display, True, &supported);
        m_x->detectableAutoRepeat = supported;
        XkbSelectEvents(display, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                        XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
    }
    m_x->modifierMap = X11ModifierMap::read(display);
    m_x->keys = X11KeyLocator::read(display);
    XSync(display, False);
    m_x->notifier =
        std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    connect(m_x->notifier.get(), &QSocketNotifier::activated, this,
            &X11HotKeyCenter::processPendingEvents);
}

X11HotKeyCenter::~X11HotKeyCenter()
{
    unregisterAll();
}

bool X11HotKeyCenter::isAvailable() const
{
    return m_x != nullptr;
}

bool X11HotKeyCenter::hasDetectableAutoRepeat() const
{
    return m_x && m_x->detectableAutoRepeat;
}

void X11HotKeyCenter::setPressHandler(PressHandler handler)
{
    m_handler = std::move(handler);
}

HotKeyCenter::Registration X11HotKeyCenter::registerHotKey(HotKeyId id, quint32 keyCode,
                                                           quint32 modifiers)
{
    if (!m_x)
        return {noServer, std::nullopt};
    const std::optional<Grab> place =
        Connection::placeOf(keyCode, modifiers, m_x->modifierMap, m_x->keys);
    if (!place)
        return {keyNotInLayout, std::nullopt};
    if (m_x->isGrabbed(*place))
        return {alreadyRegistered, std::nullopt};
    const Status status = m_x->grab(*place);
    schedulePendingEvents();
    if (status != noError)
        return {status, std::nullopt};
    const HotKeyRef ref = m_x->nextRef++;
    m_x->entries[ref] = Entry{id, keyCode, modifiers, place};
    return {noError, ref};
}

HotKeyCenter::Status X11HotKeyCenter::unregisterHotKey(HotKeyRef ref)
{
    if (!m_x)
        return noServer;
    const auto found = m_x->entries.find(ref);
    if (found == m_x->entries.end())
        return unknownRegistration;
    const std::optional<Grab> grab = found->second.grab;
    m_x->entries.erase(found);
    if (grab) {
        X11ServerErrorTrap trap(m_x->display);
        m_x->ungrab(*grab);
        m_x->keysDown.erase(grab->keycode);
        const int error = trap.sync();
        schedulePendingEvents();
        return error;
    }
    return noError;
}

void X11HotKeyCenter::unregisterAll()
{
    if (!m_x)
        return;
    for (const auto &[ref, entry] : m_x->entries) {
        if (entry.grab)
            m_x->ungrab(*entry.grab);
    }
    m_x->entries.clear();
    m_x->keysDown.clear();
    XSync(m_x->display, False);
    schedulePendingEvents();
}

void X11HotKeyCenter::schedulePendingEvents()
{
    // XSync may have queued events without the socket becoming readable again.
    QMetaObject::invokeMethod(this, &X11HotKeyCenter::processPendingEvents, Qt::QueuedConnection);
}

void X11HotKeyCenter::processPendingEvents()
{
    if (!m_x)
        return;
    bool mappingChanged = false;
    while (XPending(m_x->display) > 0) {
        XEvent event;
        XNextEvent(m_x->display, &event);
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            mappingChanged |= event.xmapping.request != MappingPointer;
        } else if (m_x->xkbEventBase >= 0 && event.type == m_x->xkbEventBase) {
            // Xlib keeps its own copy of the XKB map: it must see the change as well.
            auto &xkbEvent = reinterpret_cast<XkbEvent &>(event);
            if (xkbEvent.any.xkb_type == XkbMapNotify)
                XkbRefreshKeyboardMapping(&xkbEvent.map);
            mappingChanged = true;
        } else if (event.type == KeyRelease) {
            if (!m_x->releaseStartsRepeat(event.xkey))
                m_x->keysDown.erase(event.xkey.keycode);
        } else if (event.type == KeyPress) {
            const std::optional<HotKeyId> id =
                m_x->idForPress(event.xkey.keycode, event.xkey.state);
            const bool isRepeat = !m_x->keysDown.insert(event.xkey.keycode).second;
            if (id && m_handler)
                m_handler(Press{*id, isRepeat});
            if (!m_x)
                return;
        }
    }
    if (mappingChanged) {
        m_x->regrabAll();
        // Reading the new map waits for the server's answers, and events that came meanwhile
        // (a hot key pressed just after the layout changed) were queued without the socket
        // becoming readable again.
        schedulePendingEvents();
    }
}

} // namespace pellora
